// zv::report::Document: a report laid out into pages, the result of the
// engine and what every output paints. Each page holds items at positions in
// millimetres from the paper's top-left corner; text is final (page numbers
// resolved), so the page list is what prints, and tests read it directly.
#pragma once

#include "Layout.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

namespace zv::report {

struct Item {
    enum class Kind { Text, Line, Box, Picture, Bars };
    Kind kind = Kind::Text;
    QRectF rect;                 // mm on the paper; a line runs topLeft -> bottomRight
    QString text;
    FontSpec font;
    int align = 0;               // Qt alignment flags (horizontal)
    bool wrap = false;           // a box of text that wraps inside rect (never grows)
    double pen = 0.2;
    QColor color = Qt::black;
    QColor fill;
    QImage image;
    bool keepAspect = true;
    std::vector<QRectF> bars;    // Bars: filled rectangles in mm on the paper
};

struct Page {
    std::vector<Item> items;
};

struct Document {
    QString name;
    QString title;
    PageSetup page;
    std::vector<Page> pages;
    // What was left out without stopping the report (a picture file not found).
    QStringList warnings;

    // Texts of a page in reading order (top to bottom, then left to right).
    QStringList texts(int page) const;
    // The first text item on `page` whose text contains `needle`; null when none.
    const Item* findText(int page, const QString& needle) const;
};

} // namespace zv::report
