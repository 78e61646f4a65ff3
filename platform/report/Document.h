// zv::report::Document: a report laid out into pages, the result of the
// engine and what every output paints. Each page holds items at positions in
// millimetres from the paper's top-left corner.
//
// A small report is kept whole in memory (Document, whose page numbers are
// filled in, so tests read its text directly); a long one goes page by page
// into a PageStore on disk (PageStore.h). Outputs read either through
// PageSource, one page at a time.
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
    // A page number whose text depends on the page and the page count.
    enum class PageNumber { None, Page, Pages, PageOfPages };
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
    PageNumber pageNumber = PageNumber::None;
    QString caption;             // page numbers: the text in front ("Side ")
    QString ofWord;              // page of pages: the word between ("av")
};

// The text a page number shows on page `page` (1-based) of `count`.
QString pageNumberText(const Item& item, int page, int count);
// The item as it prints on page `page` of `count`: a page number gets its
// text (and a width when it had none).
Item resolved(const Item& item, int page, int count);

struct Page {
    std::vector<Item> items;
};

// What the report's pages print on, and what the outputs read.
class PageSource {
public:
    virtual ~PageSource() = default;
    virtual QString docName() const = 0;
    virtual QString docTitle() const = 0;
    virtual const PageSetup& pageSetup() const = 0;
    virtual int pageCount() const = 0;
    // Page `index` (0-based) with its page numbers filled in.
    virtual Page pageAt(int index) const = 0;
};

// Receives the pages of a report as they are finished, in order.
class PageSink {
public:
    virtual ~PageSink() = default;
    virtual void add(Page&& page) = 0;
};

struct Document : public PageSource, public PageSink {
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
    // Fills in the text of every page number.
    void resolvePageNumbers();

    QString docName() const override { return name; }
    QString docTitle() const override { return title; }
    const PageSetup& pageSetup() const override { return page; }
    int pageCount() const override { return int(pages.size()); }
    Page pageAt(int index) const override;
    void add(Page&& p) override { pages.push_back(std::move(p)); }
};

} // namespace zv::report
