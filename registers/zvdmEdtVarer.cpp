#include "zvdmEdtVarer.h"

#include "InvoiceRules.h"

#include "core/FieldText.h"
#include "core/NewRecordKey.h"

#include "db/TableDataSet.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::FieldType;

TdmEdtVarer::TdmEdtVarer(QObject* owner) : TdmSemaphor(owner)
{
    setObjectName(QStringLiteral("dmEdtVarer"));
    tNmkVarer = AddTable(QStringLiteral("tNmkVarer"), QStringLiteral("NMKVARER.DBF"), QStringLiteral("VNR"));
    tNMKVARL = AddTable(QStringLiteral("tNMKVARL"), QStringLiteral("NMKVARL.DBF"), QStringLiteral("VARE"));
    tNmkFakt = AddTable(QStringLiteral("tNmkFakt"), QStringLiteral("NMKFAKT.DBF"), QStringLiteral("FID"));
    TKonto = AddTable(QStringLiteral("TKonto"), QStringLiteral("NMKKONTO.DBF"), QStringLiteral("KONTO"));
    tNMKVARL->setReadOnly(true);
    tNmkFakt->setReadOnly(true);
    TKonto->setReadOnly(true);
    // The window's choices read the articles and accounts whole: with the
    // server they come with the open.
    tNMKVARL->setListedOnOpen(true);
    TKonto->setListedOnOpen(true);
    tNmkVarer->addCalculatedField(QStringLiteral("FakNr"), FieldType::String, 12);

    tNmkVarer->setHandler(DataSetEvent::AfterInsert, [this](DataSet&) { VarerAfterInsert(); });
    tNmkVarer->setHandler(DataSetEvent::BeforePost, [this](DataSet&) {
        AssignNewKey(*this, *tNmkVarer, QStringLiteral("VNR"), QStringLiteral("VNR"), TKeyRefusal::Abandon);
    });
    tNmkVarer->setHandler(DataSetEvent::AfterPost, [this](DataSet&) {
        if (LineChanged) LineChanged(Text(*tNmkVarer, "FID"));
    });
    tNmkVarer->setHandler(DataSetEvent::BeforeDelete, [this](DataSet&) { deletedFid_ = Text(*tNmkVarer, "FID"); });
    tNmkVarer->setHandler(DataSetEvent::AfterDelete, [this](DataSet&) {
        if (LineChanged) LineChanged(deletedFid_);
    });
    tNmkVarer->setHandler(DataSetEvent::OnCalcFields, [this](DataSet& line) {
        line.field(QStringLiteral("FakNr")).setValue(InvoiceNumberOf(line.field(QStringLiteral("FID")).asString()));
    });
}

void TdmEdtVarer::VarerAfterInsert()
{
    tNmkVarer->field(QStringLiteral("ANTALL")).setValue(QStringLiteral("1"));
    for (const char* amount : {"BELOP", "SUM", "MVA", "ENDSUM", "RABATT"})
        tNmkVarer->field(QString::fromLatin1(amount)).setValue(QStringLiteral("0"));
}

QString TdmEdtVarer::InvoiceNumberOf(const QString& fid)
{
    if (!tNmkFakt->active() || fid.trimmed().isEmpty()) return {};
    try {
        if (!tNmkFakt->findKey(fid, true)) return {};
        return InvoiceNumberText(Text(*tNmkFakt, "AAR"), Text(*tNmkFakt, "FNR"));
    } catch (const std::exception&) {
        return {};
    }
}
