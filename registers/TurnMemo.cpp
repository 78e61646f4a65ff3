/*
 * Caches texts per key for one event-loop turn. Of reads through the caller's function on a miss,
 * starts an age clock and posts a zero-delay Forget, so the cache empties once control returns to
 * the loop. ScopeOnceATurn uses one fixed key so that a table scope runs at most once per turn for
 * each value.
 */
#include "TurnMemo.h"

#include "db/DataSet.h"

#include <QTimer>

namespace {

constexpr qint64 kLongestKeptMs = 1000;

} // namespace

QStringList TTurnMemo::Of(const QString& key, const std::function<QStringList()>& read)
{
    // An entry older than kLongestKeptMs is dropped on the next ask, even if the posted Forget has
    // not run yet, for example inside a long nested loop.
    if (since_.isValid() && since_.elapsed() > kLongestKeptMs) Forget();
    if (const auto kept = texts_.constFind(key); kept != texts_.constEnd()) return *kept;
    if (!since_.isValid()) since_.start();
    if (!forgetPosted_) {
        forgetPosted_ = true;
        QTimer::singleShot(0, &turn_, [this] { Forget(); });
    }
    const QStringList texts = read();
    texts_.insert(key, texts);
    return texts;
}

void TTurnMemo::Forget()
{
    texts_.clear();
    since_.invalidate();
    forgetPosted_ = false;
}

void ScopeOnceATurn(TTurnMemo& memo, zv::db::DataSet& table, const QString& value, const std::function<void()>& scope)
{
    const QString kScoped = QStringLiteral("scoped");
    const auto set = [&] {
        scope();
        return QStringList{value};
    };
    bool scoped = false;
    const QStringList last = memo.Of(kScoped, [&] {
        scoped = true;
        return set();
    });
    if (scoped) return;
    // Same value as the one set earlier this turn: the scope is not run again and only the cursor
    // goes back to the first record. A different value forgets the cache and sets the scope anew.
    if (last.value(0) == value) {
        table.first();
        return;
    }
    memo.Forget();
    memo.Of(kScoped, set);
}
