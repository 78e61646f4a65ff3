#include "zvdmSvarTekster.h"

#include "LabListFields.h"
#include "LabRegisterRules.h"

#include "db/TableDataSet.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::FieldType;

namespace {

constexpr TLabListField kReplyTextColumns[] = {
    // Where the text stands on the letter: its column and its line.
    {"X", "Kolonne", FieldType::String, 2},
    {"Y", "Linje", FieldType::String, 2},
    {"HelTekst", "Tekst", FieldType::String, 70},
    {"Zor", "Zor", FieldType::String, 1},
    {"PLSU", "Font", FieldType::String, 0, 20},
};

constexpr TLabListField kEventColumns[] = {
    {"KODE", "Kode"},
    {"TEKST", "Tekst"},
};

} // namespace

TdmEdtLabCodeKind::TdmEdtLabCodeKind(QObject* owner, const QString& kind) : TdmSemaphor(owner), kind_(kind)
{
    tNmk50 = AddTable(QStringLiteral("tNmk50"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    tNmk50->setHandler(DataSetEvent::OnNewRecord, [this](DataSet& code) { SetFieldValue(code, "T", kind_); });
    tNmk50->setHandler(DataSetEvent::BeforePost, [this](DataSet& code) { tNmk50BeforePost(code); });
    // Opened already scoped to the kind (on the database server in the
    // open's round trip).
    tNmk50->setScopeOnOpen(kind_, kind_);
}

void TdmEdtLabCodeKind::DataModuleCreate()
{
    TdmSemaphor::DataModuleCreate();
    if (tNmk50->active() && !tNmk50->hasScope(kind_, kind_)) tNmk50->setScope(kind_, kind_);
}

void TdmEdtLabCodeKind::tNmk50BeforePost(DataSet& code)
{
    SetFieldValue(code, "T", kind_);
    AssignTabId(code);
}

TdmEdtSvarTekster::TdmEdtSvarTekster(QObject* owner) : TdmEdtLabCodeKind(owner, QStringLiteral("k"))
{
    setObjectName(QStringLiteral("dmEdtSvarTekster"));
}

TdmBrwSvarTekster::TdmBrwSvarTekster(QObject* owner) : TdmEdtSvarTekster(owner)
{
    setObjectName(QStringLiteral("dmBrwSvarTekster"));
    DeclareLabListFields(*tNmk50, kReplyTextColumns);
    DeclareHiddenDictionaryFields(*tNmk50, QStringLiteral("NMK50.DBF"));
    tNmk50->setHandler(DataSetEvent::OnCalcFields, [](DataSet& text) {
        const QString kode = FieldText(text, "KODE");
        SetFieldValue(text, "X", ReplyTextColumn(kode));
        SetFieldValue(text, "Y", ReplyTextLine(kode));
        SetFieldValue(text, "HelTekst", ReplyTextWhole(FieldText(text, "TEKST"), FieldText(text, "DIVERSE")));
        SetFieldValue(text, "Zor", FieldText(text, "KORTTEKST").left(1));
    });
}

TdmEdtHendelser::TdmEdtHendelser(QObject* owner) : TdmEdtLabCodeKind(owner, QStringLiteral("r"))
{
    setObjectName(QStringLiteral("dmEdtHendelser"));
}

TdmBrwHendelser::TdmBrwHendelser(QObject* owner) : TdmEdtHendelser(owner)
{
    setObjectName(QStringLiteral("dmBrwHendelser"));
    DeclareLabListFields(*tNmk50, kEventColumns);
    DeclareHiddenDictionaryFields(*tNmk50, QStringLiteral("NMK50.DBF"));
}
