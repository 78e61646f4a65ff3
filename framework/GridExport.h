// What the grid exports read from a grid: the shown columns (titles and
// fields, in the view's order) and the rows (the marked ones, or all).
#pragma once

#include "db/GridModel.h"

#include <QStringList>

#include <vector>

class QTableView;

struct GridContent {
    zv::db::GridModel* model = nullptr;
    zv::db::DataSet* dataSet = nullptr;
    QStringList titles;
    QVector<zv::db::Field*> fields;
    QVector<int> pixelWidths;
    std::vector<zv::db::Bookmark> rows;
    // The display texts of one row, column by column.
    QStringList rowTexts(zv::db::Bookmark b) const;
};

// `markedOnly`: when the grid has marked rows only they are read.
GridContent ReadGrid(QTableView* grid, bool markedOnly = false);
// A new, empty file (0600) in the user's private temporary folder, named
// prefix, a number unique to this process, extension (with its dot, given or
// not); empty when none can be made (the export then fails with its message).
QString TemporaryExportFile(const QString& prefix, const QString& extension);
// The question asked before a long copy; true to go on.
bool ConfirmLongCopy(int rows, int limit, const QString& second, const QString& third, const QString& caption);
// Opens an exported file with the desktop's program for its kind; when
// none opens it the user is told so (the file stays). False then.
bool OpenExportedFile(const QString& path, const QString& caption = QStringLiteral("Eksport"));
