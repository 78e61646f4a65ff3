// TfrmMailMerge ("Velg dokumentmal"): the template chooser of a merge. It
// lists the registered letter templates of a kind ('A' archive letters, 'H'
// inspection documents, 'B' the third group), shows the file of the one
// chosen (the nynorsk version when "Nynorsk mal" is ticked), and closes with
// the result the caller acts on:
//   1 merge with TemplateFile, 2 cancelled, 4 "Kun arkivkort" (register the
//   card without a document).
// A nynorsk template that does not exist yet can be made from the bokmål one
// and opened for translating; the chooser then stays open.
//
// Callers: SetTemplateKind(), exec(), then TemplateFile.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QStatusBar;
class QTableView;
class TdmMalMaker;

namespace zv::db {
class DataSource;
class GridModel;
}

// The read-only grid of template records the chooser and the editor show.
QTableView* CreateTemplateGrid(QWidget* parent, zv::db::GridModel* model);

class TfrmMailMerge : public QDialog {
    Q_OBJECT
public:
    enum Result { Merge = 1, Cancelled = 2, OnlyCard = 4 };

    explicit TfrmMailMerge(QWidget* parent = nullptr);
    ~TfrmMailMerge() override;

    QChar TemplateKind = QLatin1Char('A');
    QString TemplateFile;

    void SetTemplateKind(QChar kind);
    // The template file of the current record (empty without one).
    QString TemplatePath() const;

    // Picks a file in the file dialog (set by tests; unset: the dialog).
    std::function<QString()> ChooseFile;

    // The parts the user works with, for the windows that drive the chooser.
    QComboBox* KindBox() const { return VlxComboBox1; }
    QCheckBox* NynorskBox() const { return cbLang; }
    QTableView* Grid() const { return wwDBGrid1; }
    QPushButton* OkButton() const { return btnOk; }
    QPushButton* FromFileButton() const { return btnFromFile; }
    QPushButton* OnlyCardButton() const { return btnOnlyCard; }
    QString StatusText() const;

private:
    void BuildControls();
    void DataChange();
    void btnOkClick();
    void FromFileClick();
    void MakeNynorsk(const QString& path);

    TdmMalMaker* dm_ = nullptr;
    zv::db::DataSource* DataSource1 = nullptr;
    zv::db::GridModel* model_ = nullptr;
    QComboBox* VlxComboBox1 = nullptr;
    QCheckBox* cbLang = nullptr;
    QTableView* wwDBGrid1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnFromFile = nullptr;
    QPushButton* btnOnlyCard = nullptr;
    QStatusBar* StatusBar1 = nullptr;
};
