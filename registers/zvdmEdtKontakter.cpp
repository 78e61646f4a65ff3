/*
 * Stamps a new contact-log entry with the current date, time (hh:mm) and status U. On its first
 * save it numbers it from the highest number its addressee already has, read through a second
 * dataset over NMK10.
 */
#include "zvdmEdtKontakter.h"

#include "AdrContactRules.h"

#include "core/FieldText.h"

#include "sys/Clock.h"
#include "sys/Dialogs.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;

TdmEdtKontakter::TdmEdtKontakter(QObject* owner) : TdmSemaphor(owner)
{
    setObjectName(QStringLiteral("dmEdtKontakter"));
    tNMk10 = AddTable(QStringLiteral("tNMk10"), QStringLiteral("NMK10.DBF"), QStringLiteral("NMK102"));
    tNrSeek_ = AddTable(QStringLiteral("tNrSeek"), QStringLiteral("NMK10.DBF"), QStringLiteral("NMK10"));
    tNMk10->setHandler(DataSetEvent::OnNewRecord, [](DataSet& entry) {
        const QDateTime now = zv::sys::Clock::current().now();
        entry.field(QStringLiteral("DATO")).setValue(now.date());
        entry.field(QStringLiteral("KLOKKEN")).setValue(now.time().toString(QStringLiteral("hh:mm")));
        entry.field(QStringLiteral("STATUS")).setValue(QStringLiteral("U"));
    });
    tNMk10->setHandler(DataSetEvent::BeforePost, [this](DataSet& entry) { AssignNumber(entry); });
}

void TdmEdtKontakter::AssignNumber(DataSet& entry)
{
    // Edits come through here too and leave NR as it is.
    if (entry.state() != zv::db::DataSetState::Insert) return;
    const QString rekv = Text(entry, "REKV");
    if (rekv.trimmed().isEmpty()) {
        zv::sys::Dialogs::current().message(QStringLiteral("Du må velge en adressat!"));
        // Abort stops the save before any number is taken.
        throw zv::db::Abort();
    }
    // Held until the entry is written, so two stations never number alike.
    HoldSemaphoreForPost(entry);
    // Reread after the semaphore is held, so numbers saved by other stations count.
    tNrSeek_->refresh();
    tNrSeek_->setScope(rekv, rekv);
    QString last;
    for (tNrSeek_->first(); !tNrSeek_->eof(); tNrSeek_->next()) {
        const QString nr = Text(*tNrSeek_, "NR").trimmed();
        // Compared as numbers: of 0002, 0010 and 0009, the one kept is 0010.
        if (nr.toInt() >= last.toInt()) last = nr;
    }
    tNrSeek_->clearScope();
    entry.field(QStringLiteral("NR")).setValue(NextContactNo(last));
}
