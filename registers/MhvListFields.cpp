#include "MhvListFields.h"

void DeclareListFields(zv::db::DataSet& table, std::span<const TListField> fields)
{
    for (const TListField& c : fields) {
        zv::db::Field& f = table.addField(QString::fromLatin1(c.field), zv::db::FieldType::String);
        if (*c.label)
            f.setDisplayLabel(QString::fromUtf8(c.label));
        else
            f.setVisible(false);
        if (c.width)
            f.setDisplayWidth(c.width);
    }
}
