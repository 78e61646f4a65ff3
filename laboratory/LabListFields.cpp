#include "LabListFields.h"

void DeclareLabListFields(zv::db::DataSet& table, std::span<const TLabListField> fields)
{
    for (const TLabListField& c : fields) {
        const QString name = QString::fromUtf8(c.Field);
        zv::db::Field& f = c.Calculated ? table.addCalculatedField(name, zv::db::FieldType::String, c.Calculated)
                                        : table.addField(name, c.Type);
        if (*c.Label)
            f.setDisplayLabel(QString::fromUtf8(c.Label));
        else
            f.setVisible(false);
        if (c.Width)
            f.setDisplayWidth(c.Width);
    }
}
