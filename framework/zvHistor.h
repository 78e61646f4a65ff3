// The history of an addressee: one grid of everything the system holds
// about it across the areas (inspections and orders, cases, archive cards,
// contact-log entries, samples and laboratory series), each row with a date,
// a case officer, an identification and a text. The rows come from the
// lookup module's history statement, which leaves out the areas the user may
// not read. From a row the user opens the record it stands for, or the
// document of an archive card.
//
// TfrHistor is the grid with its tool bar (on the addressee window's
// "Historikk" tab); TfrmHistorNew the window the "Historikk" actions of the
// lists and record windows open.
#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <QWidget>

#include <optional>

class QAction;
class QProgressBar;
class QTableView;
class QToolBar;

namespace zv::db {
class DataSource;
class GridModel;
class SqlDataSet;
}

// The record a history row stands for, from its ID ("Tilsyn      -   12").
struct THistoryTarget {
    QString Kind;   // the lookup module's record kind ("Tilsyn", "Arkiv", ...)
    QString Key;
    QString Tag;
};
std::optional<THistoryTarget> HistoryRowTarget(const QString& id);
// The document file of an archive row: <documents>/<yyyy>/<MM>/A<number>.DOC
// after the row's date; empty for other rows.
QString HistoryDocumentFile(const QString& docPath, const QString& id, const QDate& dato);

class TfrHistor : public QWidget {
    Q_OBJECT
public:
    explicit TfrHistor(QWidget* parent = nullptr);
    ~TfrHistor() override;

    // The addressee code whose history is shown.
    QString HistoryKey;
    // The title of the spreadsheet export.
    QString HistoryTitle;

    // "Kjør": runs the statement again. Throws TZvError "Kunne ikke kjøre
    // historikk: ..." with the statement when it fails.
    void Run();
    // "Åpne": the record of the current row.
    void OpenRow();
    // The rows shown (a closed query has none).
    int RowCount() const;
    zv::db::SqlDataSet* Query() const { return AQ; }
    QTableView* Grid() const { return wwDBGrid1; }

private:
    void TitleClick(int column);
    void OpenDocument();
    void ToExcel();
    QString CurrentDocument() const;

    zv::db::SqlDataSet* AQ = nullptr;
    zv::db::DataSource* DataSource1 = nullptr;
    zv::db::GridModel* model_ = nullptr;
    QTableView* wwDBGrid1 = nullptr;
    QProgressBar* pBar = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QAction* acRun = nullptr;
    QAction* acOpen = nullptr;
    QAction* acExcel = nullptr;
    QAction* acWord = nullptr;
    QString sortField_;
    bool descending_ = false;
};

class TfrmHistorNew : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHistorNew(QWidget* parent = nullptr);
    TfrHistor* frHistor1 = nullptr;
};

namespace zv::db {
class DataSet;
}

// True when the rows name an addressee (REKV or VIRID): "Historikk" is offered.
bool HasHistoryKey(const zv::db::DataSet& dataSet);
// The history of the addressee of the data source's current row, by its
// REKV (a data field) or else its VIRID; a table with neither is told so.
void ShowHistory(zv::db::DataSource* source);
// The history window of the addressee code `key`, titled "Historikk " + title.
void ShowHistoryFor(const QString& key, const QString& title);
