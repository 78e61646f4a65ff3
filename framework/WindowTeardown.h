// What a window does as it is taken down. Its parts (its data module and
// tables, its data sources, its widgets) are freed after its own destructor
// body, by the QWidget base; as they go they announce changes (a table's
// data source its state, a focused widget the focus, a layout its removed
// children). A handler the window gave them would then run on a window
// whose own part has already gone.
#pragma once

class QObject;

// No signal of `window` or of any of its parts reaches `receiver` (the
// window itself, or a helper object of it) any more.
void DisconnectPartsFrom(QObject* window, QObject* receiver);
