// GridToHTML: the rows of a data grid (the marked ones when there are any) as
// an HTML page, shown in the HTML preview. Every value is escaped.
#pragma once

#include <QString>

class QTableView;
struct GridContent;

// The page for `content`: a grey heading block and one table column per grid column.
QString GridHtmlPage(const QString& Title, const QString& Heading, const QString& SubHeading, const GridContent& content);
// False when the user declined the copy or it failed.
bool GridToHTML(const QString& Title, const QString& Heading, const QString& SubHeading, QTableView* Grid);
