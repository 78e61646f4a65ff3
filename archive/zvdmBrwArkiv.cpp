#include "zvdmBrwArkiv.h"
#include "zvdmEdtArkiv.h"

#include "ArchiveSettings.h"

#include "db/TableDataSet.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::FieldType;

namespace {

// The list's fields in order: name, title ("" for a hidden one), width,
// shown. The titles are words the user reads, not the fields' names; those
// of the looked-up columns begin as the search by column expects
// ("Saksbeh", "Arkiv", "Rekv", "Bedr.").
struct TListField {
    const char* name;
    const char* label;
    int width;
    bool shown;
};

constexpr TListField kFields[] = {
    {"INNUT", "Inn/ut", 0, true},    {"JRNLNR", "Jrnlnr", 0, true}, {"AAR", "År", 0, true},
    {"Sak", "Sak", 14, true},        {"REKV", "Rekv", 0, true},     {"REGDATO", "Reg.dato", 0, true},
    {"ARKSTED", "Bedr.Arkiv", 0, true}, {"SAKSBEH", "Saksbeh", 0, true}, {"OVERSKRIFT", "Overskrift", 66, true},
    {"STATUS", "Status", 0, true},   {"VIRID", "", 0, false},       {"ARKSAK", "Arkiv", 0, true},
    {"EDITOR", "", 0, false},        {"ARKANG", "Materiale", 0, true}, {"KFELLES", "K-kode felles", 0, true},
    {"KFAG", "K-kode fag", 0, true}, {"KTILLEGG", "K-kode tillegg", 0, true}, {"FRIST", "Frist", 0, true},
    {"SENEST", "", 0, false},        {"SAKAAR", "Saksår", 0, true}, {"SAKNR", "", 0, false},
    {"PLASS", "Plass", 0, true},     {"DOKDATO", "", 0, false},     {"DOK", "", 0, false},
};

const QString kSak = QStringLiteral("Sak");

} // namespace

TdmBrwArkiv::TdmBrwArkiv(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmBrwArkiv"));
    tNMk01 = AddTable(QStringLiteral("tNMk01"), QStringLiteral("NMK01.DBF"), QStringLiteral("NMK011"));
    tNMk01->setOemTranslate(true);
    DeclareFields();
}

void TdmBrwArkiv::DeclareFields()
{
    for (const TListField& f : kFields) {
        const QString name = QString::fromLatin1(f.name);
        zv::db::Field& field = name == kSak ? tNMk01->addCalculatedField(name, FieldType::String, 14)
                                            : tNMk01->addField(name, FieldType::String);
        if (*f.label)
            field.setDisplayLabel(QString::fromUtf8(f.label));
        if (f.width > 0)
            field.setDisplayWidth(f.width);
        field.setVisible(f.shown);
    }
    tNMk01->setHandler(DataSetEvent::OnCalcFields, [](DataSet& card) {
        card.field(kSak).setValue(SakText(card.field(QStringLiteral("SAKAAR")).asString(),
                                          card.field(QStringLiteral("SAKNR")).asString(),
                                          card.field(QStringLiteral("DOK")).asString()));
    });
}

void TdmBrwArkiv::DataModuleCreate()
{
    TdmStandard::DataModuleCreate();
    Relations << TdmEdtArkiv::CardRows();
    KeyReferences << TdmEdtArkiv::CardKeyReferences();
    WidenNarrowColumns(*tNMk01);
    ApplyCodeSwitch();
    tNMk01->last();
}

void WidenNarrowColumns(zv::db::TableDataSet& table)
{
    constexpr int kNarrow = 12;
    for (zv::db::Field* f : table.dataFields()) {
        if (f->type() != FieldType::Date && f->size() > kNarrow)
            continue;
        const int wanted = f->type() == FieldType::Date ? 12
                                                        : int(std::max<qsizetype>(f->size(), f->displayLabel().size())) + 3;
        f->setDisplayWidth(std::max(f->displayWidth(), wanted));
    }
}

QString TdmBrwArkiv::SakText(const QString& sakaar, const QString& saknr, const QString& dok)
{
    if (sakaar.trimmed().isEmpty())
        return {};
    return sakaar + QLatin1Char('/') + QString::number(saknr.trimmed().toInt()) + QLatin1Char('-') + dok.trimmed();
}

// With K-codes the archive key is hidden, without them the three K-codes.
void TdmBrwArkiv::ApplyCodeSwitch()
{
    kcodes_ = UsesKCodes();
    tNMk01->field(QStringLiteral("ARKSAK")).setVisible(!kcodes_);
    for (const char* k : {"KFELLES", "KFAG", "KTILLEGG"})
        tNMk01->field(QString::fromLatin1(k)).setVisible(kcodes_);
}

QStringList TdmBrwArkiv::Columns() const
{
    QStringList columns;
    for (const TListField& f : kFields) {
        const QString name = QString::fromLatin1(f.name);
        if (tNMk01->field(name).visible())
            columns << name;
    }
    return columns;
}
