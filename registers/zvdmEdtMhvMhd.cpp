#include "zvdmEdtMhvMhd.h"

#include "MhvKeys.h"

#include "core/zvDmLookup.h"

#include "sys/Clock.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;

TdmEdtMhvMhd::TdmEdtMhvMhd(QObject* owner) : TdmSemaphor(owner)
{
    setObjectName(QStringLiteral("dmEdtMhvMhd"));
    tNMkMhd = AddTable(QStringLiteral("tNMkMhd"), QStringLiteral("NMKMHD.DBF"), QStringLiteral("NMKMHD"));
    tNMkMhd->setHandler(DataSetEvent::BeforePost, [this](DataSet&) {
        AssignNewKey(*this, *tNMkMhd, QStringLiteral("mhdid"), QStringLiteral("NMKMHD"), TKeyRefusal::AskAgain);
    });
    tNMkMhd->setHandler(DataSetEvent::OnNewRecord, [](DataSet& mhd) {
        mhd.field(QStringLiteral("DATO")).setValue(zv::sys::Clock::current().today());
    });
}

QString ExaminationName(const QString& kode)
{
    if (!dmLookup || kode.trimmed().isEmpty())
        return {};
    return dmLookup->CodeText(QStringLiteral("H"), kode.trimmed());
}
