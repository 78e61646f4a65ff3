// The clipboard commands of the "Rediger" menus ("&Kopier", "Kl&ipp ut",
// "&Lim inn"): they act on the control that has the keyboard focus, as its
// own keys would (a text field, a text area, a combo box's text, the current
// cell of a grid).
#pragma once

enum class TEditCommand { Copy, Cut, Paste };

// Whether the focused control can carry out the command now: copy needs
// selected text or a grid cell, cut selected text that may be changed,
// paste a text that may be changed and text on the clipboard.
bool CanEditFocused(TEditCommand command);
// Carries the command out on the focused control; nothing without one.
void EditFocused(TEditCommand command);
