#include "zvdmBrwVedlegg.h"

#include "db/TableDataSet.h"

using zv::db::FieldType;

TdmBrwVedlegg::TdmBrwVedlegg(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmBrwVedlegg"));
    tNMkVedl = AddTable(QStringLiteral("tNMkVedl"), QStringLiteral("NMKVEDL.DBF"), QStringLiteral("NMKVEDL"));
    const struct {
        const char* name;
        const char* label;
        FieldType type;
        int width;
        bool shown;
    } fields[] = {{"DATO", "Dato", FieldType::Date, 0, true},      {"FILNAVN", "Filnavn", FieldType::String, 0, true},
                  {"MERKNAD", "Merknad", FieldType::Memo, 60, true}, {"AAR", "", FieldType::String, 0, false},
                  {"JRNLNR", "", FieldType::String, 0, false},      {"EXT", "", FieldType::String, 0, false}};
    for (const auto& f : fields) {
        zv::db::Field& field = tNMkVedl->addField(QString::fromLatin1(f.name), f.type);
        if (*f.label)
            field.setDisplayLabel(QString::fromLatin1(f.label));
        if (f.width > 0)
            field.setDisplayWidth(f.width);
        field.setVisible(f.shown);
    }
}

QStringList TdmBrwVedlegg::Columns()
{
    return {QStringLiteral("DATO"), QStringLiteral("FILNAVN"), QStringLiteral("MERKNAD")};
}
