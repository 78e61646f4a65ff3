#include "MhvListFields.h"

void DeclareListFields(zv::db::DataSet& table, std::span<const TListField> fields)
{
    for (const TListField& c : fields) {
        const QString name = QString::fromLatin1(c.field);
        zv::db::Field& f = c.calculated ? table.addCalculatedField(name, zv::db::FieldType::String, c.calculated)
                                        : table.addField(name, zv::db::FieldType::String);
        if (*c.label)
            f.setDisplayLabel(QString::fromUtf8(c.label));
        else
            f.setVisible(false);
        if (c.width)
            f.setDisplayWidth(c.width);
    }
}
