#include "LabListFields.h"

#include "core/zvTableConst.h"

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

void DeclareHiddenDictionaryFields(zv::db::DataSet& table, const QString& fileName)
{
    // The definition is NAME,TYPE,WIDTH,DECIMALS for each field in turn.
    const QStringList parts = QString::fromLatin1(TableStruct(fileName.toStdString())).split(QLatin1Char(','));
    for (qsizetype i = 0; i + 3 < parts.size(); i += 4) {
        const QString name = parts[i].trimmed();
        const QString type = parts[i + 1].trimmed().toUpper();
        if (name.isEmpty() || table.findField(name))
            continue;
        table.addField(name, type == QLatin1String("M")   ? zv::db::FieldType::Memo
                             : type == QLatin1String("D") ? zv::db::FieldType::Date
                             : type == QLatin1String("N") ? zv::db::FieldType::Float
                                                          : zv::db::FieldType::String)
            .setVisible(false);
    }
}
