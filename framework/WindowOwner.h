// The owner of a window that is opened on its own (a tool window, a
// progress window, a preview): the window the user works in. A modal window
// blocks every window it does not own, so a window opened from a modal one
// must be owned by it to take a click, to close and to stay above it.
#pragma once

class QWidget;

// The top-level window of `from` when it is given; else the modal window in
// front, if any; else the active window; else nullptr (an owner-less window).
QWidget* WindowOwner(QWidget* from = nullptr);
