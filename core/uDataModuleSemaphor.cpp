#include "uDataModuleSemaphor.h"

#include "uGlobals.h"

#include "sys/Clock.h"

#include <QTime>

using zv::db::TableDataSet;

namespace {

const QString kSeriesTable = QStringLiteral("NMKJR");

} // namespace

TdmSemaphor::TdmSemaphor(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmSemaphor"));
    tSemaphor = AddTable(QStringLiteral("tSemaphor"), QStringLiteral("nmk50.dbf"), QStringLiteral("nmk50"),
                         kTagNoCheck);
    // The semaphore record is written while the semaphore is being taken:
    // its own post cannot wait for it.
    tSemaphor->setGuard(zv::db::DataSetEvent::BeforePost, {});
    M4Logg = AddTable(QStringLiteral("M4Logg"), QStringLiteral("NMK2M4.DBF"), QStringLiteral("NMK2M4"),
                      kTagNotOpened);
    semaphore_ = std::make_unique<TSemaphoreRecord>(*tSemaphor);
}

// The semaphore is let go before the tables close.
TdmSemaphor::~TdmSemaphor()
{
    DoDestroy();
    semaphore_.reset();
}

void TdmSemaphor::DataModuleCreate()
{
    TdmStandard::DataModuleCreate();
    // On the database server the record is sought when it is first locked:
    // a module that never assigns a key costs no round trip for it.
    if (!semaphore_->OnServer() || FindsSemaphoreAtCreate())
        semaphore_->Find();
}

void TdmSemaphor::DataModuleDestroy()
{
    semaphore_->Release();
    TdmStandard::DataModuleDestroy();
}

TSemaphoreRecord& TdmSemaphor::Semaphore()
{
    return *semaphore_;
}

bool TdmSemaphor::LockSemaphore(bool Lock)
{
    if (!Lock) {
        semaphore_->Unlock();
        return true;
    }
    return semaphore_->Lock();
}

void TdmSemaphor::LogChange(const QString& Id, const QString& Status)
{
    if (Id == lastLoggedId_ || Id.trimmed().isEmpty())
        return;
    if (!M4Logg->active())
        OpenWithRetry(*M4Logg);
    const QString table = PadRight(kSeriesTable, 8);
    if (M4Logg->findKey(table + Id, true))
        M4Logg->edit();
    else
        M4Logg->append();
    const QDateTime now = zv::sys::Clock::current().now();
    const QTime time = now.time();
    try {
        M4Logg->field(QStringLiteral("TABELL")).setValue(kSeriesTable);
        M4Logg->field(QStringLiteral("ID")).setValue(Id);
        M4Logg->field(QStringLiteral("STASJON")).setValue(GetStation(QString()));
        M4Logg->field(QStringLiteral("DATO")).setValue(now.date());
        M4Logg->field(QStringLiteral("SEC")).setValue(time.hour() * 3600 + time.minute() * 60 + time.second());
        if (Status != QStringLiteral("D"))
            M4Logg->field(QStringLiteral("STATUS")).setValue(Status);
        M4Logg->post();
    } catch (...) {
        M4Logg->cancel();
        throw;
    }
    lastLoggedTable_ = kSeriesTable;
    lastLoggedId_ = Id;
}
