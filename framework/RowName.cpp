/*
 * Builds the name a question uses for a record from the display text of its leading fields.
 */
#include "RowName.h"

#include "db/Field.h"
#include "db/GridModel.h"

#include <QStringList>

QString ShownFieldsText(const QList<const zv::db::Field*>& fields)
{
    QStringList texts;
    for (const zv::db::Field* f : fields) {
        // At most two texts are taken, skipping null fields and blank texts; displays "", "A1",
        // "B", "C" give "A1 B".
        if (texts.size() == 2) break;
        if (!f) continue;
        const QString text = f->displayText().simplified();
        if (!text.isEmpty()) texts << text;
    }
    return texts.join(QLatin1Char(' '));
}

QString RowNameFromText(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("denne posten") : QStringLiteral("posten «") + text + QStringLiteral("»");
}

QString GridRowName(const zv::db::GridModel& model)
{
    QList<const zv::db::Field*> fields;
    for (int c = 0; c < model.columnCount(); ++c) fields << model.columnField(c);
    return RowNameFromText(ShownFieldsText(fields));
}
