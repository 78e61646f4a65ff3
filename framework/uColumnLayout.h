// The per-user column layout of a list window: which fields the grid shows,
// in which order and how wide. Stored as a small text file of our own in the
// local work folder, one per window and user; files in any other format (the
// older program's binary layouts) are never read.
//
// Titles stay readable: a width from a layout grows to what the column's
// title needs, unless the user set that width by hand.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

struct TColumnState {
    QString field;
    int width = 0;        // pixels; 0 = the field's own width
    bool visible = true;
    bool userWidth = false;   // the user set the width by hand

    bool operator==(const TColumnState&) const = default;
};

// <localPath>/<windowName>.<userCode>.kolonner
QString ColumnLayoutPath(const QString& localPath, const QString& windowName, const QString& userCode);

bool SaveColumnLayout(const QString& path, const QVector<TColumnState>& columns);

// Nothing when the file is missing, not ours, or damaged.
std::optional<QVector<TColumnState>> LoadColumnLayout(const QString& path);

// A stored layout serves only when it shows exactly as many columns as the
// table has visible fields, and every one of them is such a field.
bool ColumnLayoutFits(const QVector<TColumnState>& columns, const QStringList& visibleFields);

// Forgets the layout ("Tilbakestill kolonner"); true when none is left.
bool ResetColumnLayout(const QString& path);

class QTableView;
namespace zv::db {
class GridModel;
}

// The columns of a grid whose width the user set by hand: resized while a
// mouse button is held on the header (the edge of a title dragged or
// double-clicked). Widths the program sets (defaults, a layout) are not the
// user's. Lives on the grid's header; forgotten with "Tilbakestill kolonner".
class TUserColumnWidths : public QObject {
    Q_OBJECT
public:
    // The grid's record, begun on first use.
    static TUserColumnWidths& Of(QTableView& view);
    // The grid's record, if it has one.
    static const TUserColumnWidths* Find(const QTableView& view);

    bool Contains(const QString& field) const { return fields_.contains(field.toUpper()); }
    void Set(const QSet<QString>& fields);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TUserColumnWidths(QTableView& view);
    void Resized(int logical);

    QTableView& view_;
    QSet<QString> fields_;   // upper-case field names
    bool mouseHeld_ = false;
};

// The grid's columns as they stand (order as shown, widths, hidden ones).
QVector<TColumnState> ColumnsOf(const QTableView& view, const zv::db::GridModel& model);
// The list window's column handling: a stored layout that fits the table's
// visible fields is put on the grid, each width at least what its title
// needs unless the user set it; else the grid keeps (or gets back) a column
// per visible field. True when a stored layout was used.
bool LoadColumns(QTableView& view, zv::db::GridModel& model, const QString& path);
bool SaveColumns(const QTableView& view, const zv::db::GridModel& model, const QString& path);
// "Tilbakestill kolonner": forgets the stored layout and the user's widths,
// and shows every visible field at its default width.
void ResetColumns(QTableView& view, zv::db::GridModel& model, const QString& path);
