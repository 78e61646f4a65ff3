// TfrmLookDlg: the find dialog of the lookup edits. A searchable grid of the
// find table: typing anywhere goes into the search text and each change seeks
// it in the chosen order; a click on a column title orders by that column
// (again: the other direction). OK returns the current row.
#pragma once

#include "VlxEdit.h"
#include "VxLookUp.h"

#include "db/GridModel.h"

#include <QDialog>

class QAction;
class QMenu;
class QPushButton;
class QTableView;

class TfrmLookDlg : public QDialog {
    Q_OBJECT
public:
    TfrmLookDlg(zv::db::TableDataSet* table, const QVector<LookupTag>& tags, QWidget* parent = nullptr);
    ~TfrmLookDlg() override;

    QLabel* Label1 = nullptr;
    QLineEdit* edSok = nullptr;
    QLabel* Label2 = nullptr;
    TVlxComboBox* cbOrder = nullptr;
    QTableView* dgSearch = nullptr;
    zv::db::DataSource* dsoSearch = nullptr;
    zv::db::GridModel* model = nullptr;
    QPushButton* btnExtra = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Rediger1 = nullptr;
    QAction* Frste1 = nullptr;
    QAction* Siste1 = nullptr;
    QAction* Etikett1 = nullptr;
    QAction* KopiertilExcel1 = nullptr;
    QAction* LagHTMLdok1 = nullptr;
    QAction* ViskunAktive1 = nullptr;

    QStringList LabelLines;
    // The queries the order change sets again (the prefix condition etc.).
    QStringList BaseQueries;
    // Text put in front of every typed search text (a code kind).
    QString SearchPrefix;

    // Selects the order entry of `tag`; false when it is not offered.
    bool SelectOrder(const QString& tag);
    // The window title: "Søk" and what is sought: `caption` when given, else
    // the kind of code (`kind`, a code kind of the code table) or else the
    // find table's rows.
    void SetSought(const QString& kind, const QString& caption = QString());
    // What "Sorter etter" shows for an order: the titles of the fields its
    // key expression names (`shownName`, the expression or the field).
    static QString OrderTitle(const zv::db::DataSet& table, const QString& shownName);
    // A click on column `column`'s title.
    void TitleClick(int column);
    // The colour column `column`'s title is painted in.
    QColor TitleColor(int column) const;
    // "Vis kun Aktive" for the users of the code table.
    void SetActiveOnly(bool on);
    // Sets the table's query from the base queries (and the users' filter).
    void ApplyQueries();
    bool ShowsUsers() const { return showsUsers_; }
    // True when rows of `kind` in `table` are the program's users (the
    // code table's kind "I").
    static bool UsersKind(const zv::db::TableDataSet& table, const QString& kind);
    // The client width for columns summing to `columnWidths` on a screen `screenWidth` wide.
    static int ClientWidth(int columnWidths, int screenWidth);
    // Sets the search text and seeks it.
    void Search(const QString& text);
    // "Etikett": the label lines for every row (after Yes) or for the current
    // row through the label dialog.
    void PrintLabelLines();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // The grid takes its keys first; the dialog's own keys (typing into the
    // search text, Enter, Esc, Del) are seen before it, as on the dialog.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void orderChanged(int index);
    void paintTitles();
    zv::db::TableDataSet* table_;
    bool showsUsers_ = false;
    bool activeOnly_ = false;
    int titleColumn_ = -1;
    // The shown names of the orders (field names or key expressions), in
    // the order of cbOrder's entries.
    QStringList shownNames_;
};
