// A menu item or tool button that carries out another action, the way a
// bound item follows its action: it takes over the action's text, hints and
// enabled state and triggers it, but keeps its own icon, its visibility and
// leaves the shortcut to the action. Binding again replaces the earlier binding; when the bound action is
// destroyed the item returns to its own action (the first one it was bound
// to), so it never points at a window that is gone.
#pragma once

class QAbstractButton;
class QAction;

// Binds `item` to `target`; nullptr binds it back to its own action.
void BindActionLink(QAction* item, QAction* target);
// The action `item` currently carries out; nullptr when unbound.
QAction* ActionLinkTarget(const QAction* item);

// A tool button that carries out another action while keeping its own
// caption: it follows the action's enabled state and hint and triggers it
// when clicked. nullptr, or the action going with its window, leaves the
// button disabled with its own hint again.
void BindButtonAction(QAbstractButton* button, QAction* target);
// The action `button` carries out now; nullptr when none.
QAction* ButtonActionTarget(const QAbstractButton* button);
