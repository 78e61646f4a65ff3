#include "SemaphoreRecord.h"

#include "uGlobals.h"

#include "db/TableDataSet.h"
#include "sys/ApplicationTitle.h"
#include "sys/Dialogs.h"

#include <algorithm>

TSemaphoreRecord::TSemaphoreRecord(zv::db::TableDataSet& table) : table_(table)
{
    // The record is written while the key rules wait for it: they leave it be.
    table_.setGuarded(false);
}

TSemaphoreRecord::~TSemaphoreRecord()
{
    Release();
}

void TSemaphoreRecord::Find()
{
    if (!table_.active()) {
        if (table_.indexName().isEmpty())
            table_.setIndexName(QStringLiteral("NMK50"));
        table_.open();
    }
    table_.refreshBeforeSeek();
    if (!table_.findKey(Key(), true)) {
        table_.append();
        table_.field(QStringLiteral("T")).setValue(QStringLiteral("h"));
        table_.field(QStringLiteral("KODE")).setValue(QStringLiteral("SEMAFO"));
        table_.post();
        // Another workstation may have added one at the same moment: every
        // one of them takes the first record with the key.
        table_.refreshBeforeSeek();
        if (!table_.findKey(Key(), true))
            throw TZvError(QStringLiteral("Fant ikke semaforposten i ") + table_.tableName());
    }
    recno_ = table_.recNo();
}

bool TSemaphoreRecord::OnServer() const
{
    return table_.onServer();
}

bool TSemaphoreRecord::TryLock()
{
    // Closing the table lets go of its locks.
    if (locked_ && table_.active() && table_.isRecordLocked(recno_))
        return true;
    locked_ = false;
    if (recno_ == 0 || !table_.active())
        Find();
    locked_ = table_.lockRecord(recno_);
    return locked_;
}

bool TSemaphoreRecord::Lock()
{
    while (!TryLock()) {
        if (!zv::sys::Dialogs::current().yesNo(QStringLiteral("Posten er opptatt av en annen bruker\rPrøve igjen?"),
                                               zv::sys::applicationTitle()))
            return false;
    }
    explicit_ = true;
    return true;
}

void TSemaphoreRecord::Unlock()
{
    explicit_ = false;
    ReleaseWhenFree();
}

void TSemaphoreRecord::Release()
{
    explicit_ = false;
    for (const QPointer<zv::db::DataSet>& ds : posts_)
        if (ds)
            disconnect(ds, nullptr, this, nullptr);
    posts_.clear();
    ReleaseWhenFree();
}

bool TSemaphoreRecord::HoldForPost(zv::db::DataSet& dataSet)
{
    if (!dataSet.editing())
        return true;
    if (!locked_) {
        const bool wasExplicit = explicit_;
        if (!Lock())
            return false;
        explicit_ = wasExplicit;
    }
    const bool known = std::any_of(posts_.begin(), posts_.end(),
                                   [&](const QPointer<zv::db::DataSet>& p) { return p == &dataSet; });
    if (!known) {
        posts_.emplace_back(&dataSet);
        connect(&dataSet, &zv::db::DataSet::stateChanged, this, &TSemaphoreRecord::DataSetStateChanged);
        connect(&dataSet, &QObject::destroyed, this, &TSemaphoreRecord::DataSetStateChanged);
    }
    return true;
}

void TSemaphoreRecord::DataSetStateChanged()
{
    std::erase_if(posts_, [this](const QPointer<zv::db::DataSet>& p) {
        if (p && p->editing())
            return false;
        if (p)
            disconnect(p, nullptr, this, nullptr);
        return true;
    });
    ReleaseWhenFree();
}

void TSemaphoreRecord::ReleaseWhenFree()
{
    std::erase_if(posts_, [](const QPointer<zv::db::DataSet>& p) { return p.isNull(); });
    if (!locked_ || explicit_ || !posts_.empty())
        return;
    if (table_.active())
        table_.unlockRecord(recno_);
    locked_ = false;
}
