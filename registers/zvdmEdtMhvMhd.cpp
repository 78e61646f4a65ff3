/*
 * Stamps a new finding with today's date and keys it in BeforePost. The examination lookups seek
 * NMK50 under kind H with the trimmed code padded by PadRight to six characters.
 */
#include "zvdmEdtMhvMhd.h"

#include "core/NewRecordKey.h"

#include "core/uGlobals.h"

#include "sys/Clock.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;

TdmEdtMhvMhd::TdmEdtMhvMhd(QObject* owner) : TdmSemaphor(owner)
{
    setObjectName(QStringLiteral("dmEdtMhvMhd"));
    // The codes open first: the findings' first record already names its examination.
    tNmk50 = AddTable(QStringLiteral("tNmk50"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    tNMkMhd = AddTable(QStringLiteral("tNMkMhd"), QStringLiteral("NMKMHD.DBF"), QStringLiteral("NMKMHD"));
    tNMkMhd->setHandler(DataSetEvent::BeforePost, [this](DataSet&) {
        AssignNewKey(*this, *tNMkMhd, QStringLiteral("mhdid"), QStringLiteral("NMKMHD"), TKeyRefusal::AskAgain);
    });
    tNMkMhd->setHandler(DataSetEvent::OnNewRecord, [](DataSet& mhd) {
        mhd.field(QStringLiteral("DATO")).setValue(zv::sys::Clock::current().today());
    });
}

bool TdmEdtMhvMhd::SeekExamination(const QString& kode)
{
    // A closed code table or a blank code finds nothing, so the callers return an empty string.
    return tNmk50->active() && !kode.trimmed().isEmpty()
           && tNmk50->findKey(QStringLiteral("H") + PadRight(kode.trimmed(), 6), true);
}

QString TdmEdtMhvMhd::ExaminationName(const QString& kode)
{
    return SeekExamination(kode) ? tNmk50->field(QStringLiteral("TEKST")).asString().trimmed() : QString();
}

QString TdmEdtMhvMhd::ExaminationUnit(const QString& kode)
{
    // Only the unit rereads the table; the name uses it as last read.
    tNmk50->refresh();
    return SeekExamination(kode) ? tNmk50->field(QStringLiteral("KORTTEKST")).asString().trimmed() : QString();
}
