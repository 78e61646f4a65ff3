#include "uActionLink.h"

#include <QAction>
#include <QPointer>

#include <vector>

namespace {

const char* const kStateName = "zvActionLink";

// Kept as a child of the item: its own action and the one it follows now.
class TActionLinkState : public QObject {
public:
    explicit TActionLinkState(QAction* item) : QObject(item), item_(item) { setObjectName(QLatin1String(kStateName)); }

    QPointer<QAction> own;
    QPointer<QAction> target;

    void bind(QAction* newTarget)
    {
        for (const auto& c : connections_)
            QObject::disconnect(c);
        connections_.clear();
        target = newTarget;
        if (!newTarget || newTarget == item_)
            return;
        connections_.push_back(QObject::connect(item_, &QAction::triggered, this, [this] {
            if (target)
                target->trigger();
        }));
        connections_.push_back(QObject::connect(newTarget, &QAction::changed, this, [this] { copyState(); }));
        connections_.push_back(QObject::connect(newTarget, &QObject::destroyed, this, [this] {
            // The action went with its window: follow the item's own again.
            QAction* back = own;
            bind(back && back != target ? back : nullptr);
        }));
        copyState();
    }

private:
    void copyState() const
    {
        if (!target)
            return;
        item_->setText(target->text());
        item_->setToolTip(target->toolTip());
        item_->setStatusTip(target->statusTip());
        item_->setEnabled(target->isEnabled());
    }

    QAction* item_;
    std::vector<QMetaObject::Connection> connections_;
};

TActionLinkState* stateOf(const QAction* item)
{
    return dynamic_cast<TActionLinkState*>(
        item->findChild<QObject*>(QLatin1String(kStateName), Qt::FindDirectChildrenOnly));
}

} // namespace

void BindActionLink(QAction* item, QAction* target)
{
    if (!item)
        return;
    TActionLinkState* state = stateOf(item);
    if (!state) {
        state = new TActionLinkState(item);
        state->own = target;
    }
    state->bind(target ? target : state->own.data());
}

QAction* ActionLinkTarget(const QAction* item)
{
    const TActionLinkState* state = item ? stateOf(item) : nullptr;
    return state ? state->target.data() : nullptr;
}
