// The busy window: a small always-on-top window with a caption and a busy
// indicator, shown while a copy or an upload runs. One at a time. And the
// busy cursor, for shorter waits.
#pragma once

#include <QApplication>
#include <QString>

class QWidget;

void ShowWait(const QString& text);
void HideWait();
// The window shown now, or nullptr.
QWidget* WaitWindow();

// Hour-glass cursor for the lifetime of the object, restored however the
// work ends.
class TBusyCursor {
public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};
