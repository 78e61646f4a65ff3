// GridToHTML: the rows of a data grid (the marked ones when there are any) as
// an HTML page, shown in the HTML preview. Every value is escaped.
#pragma once

#include <QString>

#include <functional>

class QTableView;
struct GridContent;

// The page for `content`: a grey heading block and one table column per grid
// column. `progress` hears of every hundred rows (done, total) and stops
// the page by answering false (the page is then empty).
QString GridHtmlPage(const QString& Title, const QString& Heading, const QString& SubHeading, const GridContent& content,
                     const std::function<bool(int done, int total)>& progress = {});
// False when the user declined the copy or it failed.
bool GridToHTML(const QString& Title, const QString& Heading, const QString& SubHeading, QTableView* Grid);
