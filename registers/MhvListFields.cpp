/*
 * Declares a list's string fields on a table, in the order of the field table: each is calculated,
 * a lookup into lookupSource or plain, and is then labelled or hidden and given its width.
 */
#include "MhvListFields.h"

namespace {

zv::db::Field& Declare(zv::db::DataSet& table, const TListField& c, zv::db::DataSet* lookupSource)
{
    const QString name = QString::fromLatin1(c.field);
    // A nonzero calculated size wins over lookup, so such an entry never becomes a lookup field.
    if (c.calculated) return table.addCalculatedField(name, zv::db::FieldType::String, c.calculated);
    if (!c.lookup) return table.addField(name, zv::db::FieldType::String);
    zv::db::LookupDefinition def;
    def.dataSet = lookupSource;
    def.keyFields = QStringList{QString::fromLatin1(c.lookupKey)};
    def.lookupKeyFields = def.keyFields;
    def.resultField = QString::fromLatin1(c.lookupResult);
    return table.addLookupField(name, zv::db::FieldType::String, c.lookup, def);
}

} // namespace

void DeclareListFields(zv::db::DataSet& table, std::span<const TListField> fields, zv::db::DataSet* lookupSource)
{
    for (const TListField& c : fields) {
        zv::db::Field& f = Declare(table, c, lookupSource);
        // label must not be null; an empty string hides the field.
        if (*c.label)
            f.setDisplayLabel(QString::fromUtf8(c.label));
        else
            f.setVisible(false);
        if (c.width)
            f.setDisplayWidth(c.width);
    }
}
