#include "uColumnLayout.h"

#include "db/DataSet.h"
#include "db/DataSource.h"
#include "db/GridModel.h"

#include <QDir>
#include <QHeaderView>
#include <QTableView>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>

namespace {
const QString kMagic = QStringLiteral("ZORVO-KOLONNER 1");
}

QString ColumnLayoutPath(const QString& localPath, const QString& windowName, const QString& userCode)
{
    return QDir(localPath).filePath(windowName + QLatin1Char('.') + userCode.trimmed() + QStringLiteral(".kolonner"));
}

bool SaveColumnLayout(const QString& path, const QVector<TColumnState>& columns)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    QTextStream out(&file);
    out << kMagic << '\n';
    for (const TColumnState& c : columns)
        out << c.field << '\t' << c.width << '\t' << (c.visible ? 1 : 0) << '\n';
    out.flush();
    return file.commit();
}

std::optional<QVector<TColumnState>> LoadColumnLayout(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    if (file.size() > 1 << 20) return std::nullopt;
    const QByteArray bytes = file.readAll();
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty() || lines.first().trimmed() != kMagic) return std::nullopt;
    QVector<TColumnState> out;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList parts = lines[i].trimmed().split(QLatin1Char('\t'));
        bool widthOk = false, visibleOk = false;
        if (parts.size() != 3) return std::nullopt;
        TColumnState c;
        c.field = parts[0].trimmed();
        c.width = parts[1].toInt(&widthOk);
        const int visible = parts[2].toInt(&visibleOk);
        if (c.field.isEmpty() || !widthOk || !visibleOk || c.width < 0 || (visible != 0 && visible != 1))
            return std::nullopt;
        c.visible = visible == 1;
        out << c;
    }
    return out;
}

bool ColumnLayoutFits(const QVector<TColumnState>& columns, const QStringList& visibleFields)
{
    QSet<QString> fields;
    for (const QString& f : visibleFields) fields.insert(f.toUpper());
    int shown = 0;
    for (const TColumnState& c : columns) {
        if (!c.visible) continue;
        if (!fields.contains(c.field.toUpper())) return false;
        ++shown;
    }
    return shown == visibleFields.size();
}

bool ResetColumnLayout(const QString& path)
{
    return !QFile::exists(path) || QFile::remove(path);
}

namespace {

QStringList visibleFieldsOf(const zv::db::GridModel& model)
{
    QStringList out;
    const zv::db::DataSet* ds = model.source() ? model.source()->dataSet() : nullptr;
    if (!ds) return out;
    for (int i = 0; i < ds->fieldCount(); ++i)
        if (ds->fieldAt(i)->visible()) out << ds->fieldAt(i)->name();
    return out;
}

} // namespace

QVector<TColumnState> ColumnsOf(const QTableView& view, const zv::db::GridModel& model)
{
    QVector<TColumnState> out;
    const QHeaderView* header = view.horizontalHeader();
    for (int visual = 0; visual < model.columnCount(); ++visual) {
        const int logical = header->logicalIndex(visual);
        const zv::db::Field* f = model.columnField(logical);
        if (!f) continue;
        out << TColumnState{f->name(), header->sectionSize(logical), !header->isSectionHidden(logical)};
    }
    return out;
}

bool LoadColumns(QTableView& view, zv::db::GridModel& model, const QString& path)
{
    const auto layout = LoadColumnLayout(path);
    if (!layout || !ColumnLayoutFits(*layout, visibleFieldsOf(model))) {
        ResetColumns(view, model, QString());
        return false;
    }
    QStringList names;
    for (const TColumnState& c : *layout) names << c.field;
    model.setColumns(names);
    QHeaderView* header = view.horizontalHeader();
    for (int i = 0; i < layout->size(); ++i) {
        const TColumnState& c = (*layout)[i];
        header->setSectionHidden(i, !c.visible);
        if (c.width > 0) header->resizeSection(i, c.width);
    }
    return true;
}

bool SaveColumns(const QTableView& view, const zv::db::GridModel& model, const QString& path)
{
    return SaveColumnLayout(path, ColumnsOf(view, model));
}

void ResetColumns(QTableView& view, zv::db::GridModel& model, const QString& path)
{
    if (!path.isEmpty()) ResetColumnLayout(path);
    model.setColumns({});
    QHeaderView* header = view.horizontalHeader();
    for (int i = 0; i < model.columnCount(); ++i) {
        header->setSectionHidden(i, false);
        if (header->visualIndex(i) != i) header->moveSection(header->visualIndex(i), i);
    }
    view.viewport()->update();
}
