// The busy window: a small always-on-top window with a caption and a busy
// indicator, shown while a copy or an upload runs. One at a time.
#pragma once

#include <QString>

class QWidget;

void ShowWait(const QString& text);
void HideWait();
// The window shown now, or nullptr.
QWidget* WaitWindow();
