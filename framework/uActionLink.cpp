#include "uActionLink.h"

#include <QAbstractButton>
#include <QAction>
#include <QPointer>

#include <functional>
#include <vector>

namespace {

const char* const kStateName = "zvActionLink";
const char* const kButtonStateName = "zvButtonLink";

// Follows one action: takes over its state when it changes and lets go of
// it when it is destroyed with its window.
class TActionFollower : public QObject {
public:
    using QObject::QObject;

    QPointer<QAction> target;

protected:
    // Follows `newTarget` from now on (nothing with nullptr); the earlier
    // connections go. `extra` is made while following, kept until the next.
    void follow(QAction* newTarget, const std::function<QMetaObject::Connection()>& extra = {})
    {
        for (const auto& c : connections_)
            QObject::disconnect(c);
        connections_.clear();
        target = newTarget;
        if (!newTarget)
            return;
        if (extra)
            connections_.push_back(extra());
        connections_.push_back(QObject::connect(newTarget, &QAction::changed, this, [this] { copyState(); }));
        connections_.push_back(QObject::connect(newTarget, &QObject::destroyed, this, [this] { targetGone(); }));
    }

    virtual void copyState() const = 0;
    virtual void targetGone() = 0;

private:
    std::vector<QMetaObject::Connection> connections_;
};

// Kept as a child of the item: its own action and the one it follows now.
class TActionLinkState : public TActionFollower {
public:
    explicit TActionLinkState(QAction* item) : TActionFollower(item), item_(item)
    {
        setObjectName(QLatin1String(kStateName));
    }

    QPointer<QAction> own;

    void bind(QAction* newTarget)
    {
        if (!newTarget || newTarget == item_) {
            follow(nullptr);
            target = newTarget;
            return;
        }
        follow(newTarget, [this] {
            return QObject::connect(item_, &QAction::triggered, this, [this] {
                if (target)
                    target->trigger();
            });
        });
        copyState();
    }

private:
    void copyState() const override
    {
        if (!target)
            return;
        item_->setText(target->text());
        item_->setToolTip(target->toolTip());
        item_->setStatusTip(target->statusTip());
        item_->setEnabled(target->isEnabled());
    }

    void targetGone() override
    {
        // The action went with its window: follow the item's own again.
        QAction* back = own;
        bind(back && back != target ? back : nullptr);
    }

    QAction* item_;
};

// Kept as a child of the button: its own hint and the action it carries out.
class TButtonLinkState : public TActionFollower {
public:
    explicit TButtonLinkState(QAbstractButton* button)
        : TActionFollower(button), button_(button), ownHint_(button->toolTip())
    {
        setObjectName(QLatin1String(kButtonStateName));
        QObject::connect(button, &QAbstractButton::clicked, this, [this] {
            if (target && target->isEnabled())
                target->trigger();
        });
    }

    void bind(QAction* newTarget)
    {
        follow(newTarget);
        copyState();
    }

private:
    void copyState() const override
    {
        const QString hint = target ? target->toolTip() : QString();
        button_->setToolTip(hint.isEmpty() ? ownHint_ : hint);
        button_->setEnabled(target && target->isEnabled());
    }

    void targetGone() override { bind(nullptr); }

    QAbstractButton* button_;
    QString ownHint_;
};

template <class State, class Owner>
State* stateOf(const Owner* owner, const char* name)
{
    return dynamic_cast<State*>(owner->template findChild<QObject*>(QLatin1String(name), Qt::FindDirectChildrenOnly));
}

} // namespace

void BindActionLink(QAction* item, QAction* target)
{
    if (!item)
        return;
    auto* state = stateOf<TActionLinkState>(item, kStateName);
    if (!state) {
        state = new TActionLinkState(item);
        state->own = target;
    }
    state->bind(target ? target : state->own.data());
}

QAction* ActionLinkTarget(const QAction* item)
{
    const auto* state = item ? stateOf<TActionLinkState>(item, kStateName) : nullptr;
    return state ? state->target.data() : nullptr;
}

void BindButtonAction(QAbstractButton* button, QAction* target)
{
    if (!button)
        return;
    auto* state = stateOf<TButtonLinkState>(button, kButtonStateName);
    if (!state)
        state = new TButtonLinkState(button);
    state->bind(target);
}

QAction* ButtonActionTarget(const QAbstractButton* button)
{
    const auto* state = button ? stateOf<TButtonLinkState>(button, kButtonStateName) : nullptr;
    return state ? state->target.data() : nullptr;
}
