/*
 * Reads, writes and applies a grid's per-user column layout, kept as a text file whose first line
 * names its version. Each later line holds one column as tab-separated field name, width and
 * visible flag, plus a user-width flag in version 2. LoadColumns parses the file and checks it
 * against the dataset's visible fields, then sets the model's columns and the header's sections;
 * any mismatch resets the grid instead. TUserColumnWidths sits on the header and records which
 * columns the user resized with the mouse; ColumnsOf reads that record for saving, and LoadColumns
 * restores it.
 */
#include "uColumnLayout.h"

#include "db/DataSet.h"
#include "db/DataSource.h"
#include "db/GridModel.h"

#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>

#include <algorithm>

namespace {
// Version 2 adds whether the user set each width; version 1 files are read
// as widths the program chose.
const QString kMagic = QStringLiteral("ZORVO-KOLONNER 2");
const QString kMagicV1 = QStringLiteral("ZORVO-KOLONNER 1");
}

QString ColumnLayoutPath(const QString& localPath, const QString& windowName, const QString& userCode)
{
    // For example, "/w", "frmA" and " AB " give "/w/frmA.AB.kolonner"; the user code is trimmed.
    return QDir(localPath).filePath(windowName + QLatin1Char('.') + userCode.trimmed() + QStringLiteral(".kolonner"));
}

bool SaveColumnLayout(const QString& path, const QVector<TColumnState>& columns)
{
    // The folder is created if missing. QSaveFile writes aside and replaces the file only on
    // commit, so a failed write leaves the old layout in place.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    QTextStream out(&file);
    out << kMagic << '\n';
    for (const TColumnState& c : columns)
        out << c.field << '\t' << c.width << '\t' << (c.visible ? 1 : 0) << '\t' << (c.userWidth ? 1 : 0) << '\n';
    out.flush();
    return file.commit();
}

std::optional<QVector<TColumnState>> LoadColumnLayout(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Files over 1 MiB are refused unread.
    if (file.size() > 1 << 20) return std::nullopt;
    const QByteArray bytes = file.readAll();
    // Empty parts are skipped, so blank lines and the final newline are ignored; a CR left by CRLF
    // endings is trimmed off each line below.
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty()) return std::nullopt;
    const QString magic = lines.first().trimmed();
    if (magic != kMagic && magic != kMagicV1) return std::nullopt;
    // Version 2 lines need four parts and version 1 lines three; the wrong count on any line
    // rejects the file.
    const qsizetype partCount = magic == kMagic ? 4 : 3;
    auto flag = [](const QString& text, bool& value) {
        bool ok = false;
        const int n = text.toInt(&ok);
        value = n == 1;
        // Only "0" and "1" are accepted; anything else makes the whole load fail.
        return ok && (n == 0 || n == 1);
    };
    QVector<TColumnState> out;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList parts = lines[i].trimmed().split(QLatin1Char('\t'));
        // One bad line rejects the whole file; a partial layout is never returned.
        if (parts.size() != partCount) return std::nullopt;
        bool widthOk = false;
        TColumnState c;
        c.field = parts[0].trimmed();
        c.width = parts[1].toInt(&widthOk);
        if (c.field.isEmpty() || !widthOk || c.width < 0 || !flag(parts[2], c.visible)
            || (partCount == 4 && !flag(parts[3], c.userWidth)))
            return std::nullopt;
        out << c;
    }
    return out;
}

bool ColumnLayoutFits(const QVector<TColumnState>& columns, const QStringList& visibleFields)
{
    QSet<QString> fields;
    // Names are compared in upper case, so case differences between file and table still fit.
    for (const QString& f : visibleFields) fields.insert(f.toUpper());
    int shown = 0;
    for (const TColumnState& c : columns) {
        if (!c.visible) continue;
        if (!fields.contains(c.field.toUpper())) return false;
        ++shown;
    }
    // Hidden entries are not checked. For example, visible fields A, B and C with a layout showing
    // A and B (and X hidden) gives 2 ≠ 3, so it does not fit.
    return shown == visibleFields.size();
}

bool ResetColumnLayout(const QString& path)
{
    // A missing file counts as success.
    return !QFile::exists(path) || QFile::remove(path);
}

namespace {

QStringList visibleFieldsOf(const zv::db::GridModel& model)
{
    QStringList out;
    const zv::db::DataSet* ds = model.source() ? model.source()->dataSet() : nullptr;
    // With no source or dataset the list is empty, so only a layout with no visible columns fits.
    if (!ds) return out;
    for (int i = 0; i < ds->fieldCount(); ++i)
        if (ds->fieldAt(i)->visible()) out << ds->fieldAt(i)->name();
    return out;
}

} // namespace

// A child of the header, so it is deleted with the header; the filter sits on the header's
// viewport, where its mouse events arrive.
TUserColumnWidths::TUserColumnWidths(QTableView& view) : QObject(view.horizontalHeader()), view_(view)
{
    setObjectName(QStringLiteral("userColumnWidths"));
    QHeaderView* header = view.horizontalHeader();
    header->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionResized, this, [this](int logical) { Resized(logical); });
}

TUserColumnWidths& TUserColumnWidths::Of(QTableView& view)
{
    // Found by object name; one is made on first use.
    if (auto* found = const_cast<TUserColumnWidths*>(Find(view))) return *found;
    return *new TUserColumnWidths(view);
}

const TUserColumnWidths* TUserColumnWidths::Find(const QTableView& view)
{
    return view.horizontalHeader()->findChild<TUserColumnWidths*>(QStringLiteral("userColumnWidths"),
                                                                  Qt::FindDirectChildrenOnly);
}

void TUserColumnWidths::Set(const QSet<QString>& fields)
{
    fields_.clear();
    for (const QString& f : fields) fields_.insert(f.toUpper());
}

bool TUserColumnWidths::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: mouseHeld_ = true; break;
    case QEvent::MouseButtonRelease: mouseHeld_ = false; break;
    default: break;
    }
    // Only the button state is noted; the event always passes on.
    return QObject::eventFilter(watched, event);
}

void TUserColumnWidths::Resized(int logical)
{
    // Resizes while no mouse button is held are the program's own (defaults, a loaded layout) and
    // are not recorded.
    if (!mouseHeld_) return;
    const auto* model = qobject_cast<const zv::db::GridModel*>(view_.model());
    if (const zv::db::Field* f = model ? model->columnField(logical) : nullptr) fields_.insert(f->name().toUpper());
}

QVector<TColumnState> ColumnsOf(const QTableView& view, const zv::db::GridModel& model)
{
    QVector<TColumnState> out;
    const QHeaderView* header = view.horizontalHeader();
    const TUserColumnWidths* user = TUserColumnWidths::Find(view);
    for (int visual = 0; visual < model.columnCount(); ++visual) {
        // Walks the columns in shown order and reads each one through its logical section.
        const int logical = header->logicalIndex(visual);
        const zv::db::Field* f = model.columnField(logical);
        if (!f) continue;
        out << TColumnState{f->name(), header->sectionSize(logical), !header->isSectionHidden(logical),
                            user && user->Contains(f->name())};
    }
    return out;
}

bool LoadColumns(QTableView& view, zv::db::GridModel& model, const QString& path)
{
    // Made before loading, so resizes are recorded even when the layout is rejected.
    TUserColumnWidths& user = TUserColumnWidths::Of(view);
    const auto layout = LoadColumnLayout(path);
    if (!layout || !ColumnLayoutFits(*layout, visibleFieldsOf(model))) {
        // The empty path keeps a rejected file from being deleted here.
        ResetColumns(view, model, QString());
        return false;
    }
    QStringList names;
    QSet<QString> userSized;
    for (const TColumnState& c : *layout) {
        names << c.field;
        if (c.userWidth) userSized.insert(c.field);
    }
    user.Set(userSized);
    model.setColumns(names);
    QHeaderView* header = view.horizontalHeader();
    // Section i is treated as layout entry i, in the order given to setColumns.
    for (int i = 0; i < layout->size(); ++i) {
        const TColumnState& c = (*layout)[i];
        header->setSectionHidden(i, !c.visible);
        // The size hint of a section is what its title needs, drawn bold as
        // the current column's title is.
        const int width = c.userWidth ? c.width : std::max(c.width, header->sectionSizeHint(i));
        // A stored width of 0 leaves the section at the width it already has.
        if (c.width > 0) header->resizeSection(i, width);
    }
    return true;
}

bool SaveColumns(const QTableView& view, const zv::db::GridModel& model, const QString& path)
{
    return SaveColumnLayout(path, ColumnsOf(view, model));
}

void ResetColumns(QTableView& view, zv::db::GridModel& model, const QString& path)
{
    // The file is deleted only when a path is given; LoadColumns passes none.
    if (!path.isEmpty()) ResetColumnLayout(path);
    TUserColumnWidths::Of(view).Set({});
    model.setColumns({});
    QHeaderView* header = view.horizontalHeader();
    for (int i = 0; i < model.columnCount(); ++i) {
        header->setSectionHidden(i, false);
        // Moving each section back to its own index, in ascending order, restores the model's
        // column order.
        if (header->visualIndex(i) != i) header->moveSection(header->visualIndex(i), i);
    }
    zv::db::defaultColumnWidths(&view, &model);
    view.viewport()->update();
}
