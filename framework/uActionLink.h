// A menu item or tool button that carries out another action, the way a
// bound item follows its action: it takes over the action's text, hints and
// enabled state and triggers it, but keeps its own icon, its visibility and
// leaves the shortcut to the action. Binding again replaces the earlier binding; when the bound action is
// destroyed the item returns to its own action (the first one it was bound
// to), so it never points at a window that is gone.
#pragma once

class QAction;

// Binds `item` to `target`; nullptr binds it back to its own action.
void BindActionLink(QAction* item, QAction* target);
// The action `item` currently carries out; nullptr when unbound.
QAction* ActionLinkTarget(const QAction* item);
