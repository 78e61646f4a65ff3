// For tests: drives windows the way a user does, from inside the event loop
// that shows them (a modal dialog from inside its own loop).
#pragma once

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <functional>

// Runs an action on a window of the given name each time it comes up. The
// action runs from the event loop that shows the window, so a modal dialog
// is driven from inside its own loop, as a user would drive it.
class WhenShown : public QObject {
public:
    using Action = std::function<void(QWidget*)>;

    WhenShown(const QString& name, Action action) : name_(name), action_(std::move(action))
    {
        qApp->installEventFilter(this);
    }
    ~WhenShown() override { qApp->removeEventFilter(this); }

    int shown() const { return shown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && watched->objectName() == name_) {
            auto* window = static_cast<QWidget*>(watched);
            if (window->isWindow()) {
                ++shown_;
                QMetaObject::invokeMethod(
                    this, [this, w = QPointer<QWidget>(window)] { if (w) action_(w); }, Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    QString name_;
    Action action_;
    int shown_ = 0;
};

// Runs `action` once the modal loop of `dialog` has ended, from the loop that
// runs after it.
inline void AfterModalLoop(QDialog* dialog, const std::function<void()>& action)
{
    QMetaObject::invokeMethod(
        qApp,
        [d = QPointer<QDialog>(dialog), action] {
            if (d && d->testAttribute(Qt::WA_ShowModal))
                AfterModalLoop(d, action);
            else
                action();
        },
        Qt::QueuedConnection);
}

