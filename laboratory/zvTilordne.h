// The mapping dialogs of the laboratory import, in which the user ties a
// laboratory's addressee or code to one of ours: the laboratory's record on
// the left, our register on the right, searched as the user types.
//
// Both close with the import's answers (TLabImportQuestions::TAnswer as the
// dialog's result): "&Tilordne", a double click or Enter on the grid ties to
// the current row; "&Avbryt og lukk" stops the whole import once the user
// confirms it, and so does the window's frame (without the question);
// "&Hopp over" leaves the record untied once the user confirms it.
//
// TfrmTilordne ("Skriv inn begynnelsen av navnet og velg fra listen"): a
// laboratory addressee, with the samples the exchange file holds for it,
// searched by name in our addressee register.
#pragma once

#include "LabImportQuestions.h"

#include <QDialog>

#include <memory>

class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTreeWidget;
class QVBoxLayout;

namespace zv::db {
class DataSource;
class GridModel;
class TableDataSet;
}

class TfrmTilordneBase : public QDialog {
    Q_OBJECT
public:
    ~TfrmTilordneBase() override;

    // Types into the search (as a keystroke does): the register follows.
    void SetSearchText(const QString& text);
    QString SearchText() const;
    // "Tilsvarende post funnet. Trykk [enter] for å tilordne!" while the
    // whole search text is found; empty otherwise.
    QString StatusText() const;
    zv::db::TableDataSet& Register() const { return *register_; }

    void reject() override;

protected:
    // A dialog over our register `table` (ordered by `startOrder`), searched
    // with `prefix` (a code kind) in front of the text.
    TfrmTilordneBase(QWidget* owner, const QString& table, const QString& startOrder, const QString& prefix);

    // The left side, for the laboratory's record.
    QVBoxLayout* LabSide() const { return labSide_; }
    // A group on the left side titled `title`, and a row of it showing one
    // value of the laboratory's record.
    QFormLayout* LabGroup(const QString& title);
    static QLabel* LabRow(QFormLayout* group, const char* name, const QString& caption);
    // The line under the grid that shows our current record.
    QLabel* OurRecord() const { return lblOur_; }
    QTableView* Grid() const { return dgRegister; }
    zv::db::GridModel* Model() const { return model_; }
    void AddButton(QPushButton* button);
    // Our current record as the line under the grid shows it.
    virtual QString OurRecordText() const = 0;
    // The text found last searched again (after the order changed).
    void Search(const QString& text);
    // The question "&Hopp over" asks before it closes; false keeps the dialog open.
    virtual bool ConfirmSkip();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Tie();
    void StopImport();
    void Skip();
    void FollowRow();

    std::unique_ptr<zv::db::TableDataSet> register_;
    zv::db::DataSource* source_ = nullptr;
    zv::db::GridModel* model_ = nullptr;
    QString prefix_;
    QVBoxLayout* labSide_ = nullptr;
    QLineEdit* edSok = nullptr;
    QTableView* dgRegister = nullptr;
    QLabel* lblOur_ = nullptr;
    QLabel* lblStatus = nullptr;
    QWidget* buttons_ = nullptr;
    QPushButton* btnTilordne = nullptr;
    QPushButton* btnAvbryt = nullptr;
    QPushButton* btnHoppOver = nullptr;
    QPushButton* btnHjelp = nullptr;
};

class TfrmTilordne : public TfrmTilordneBase {
    Q_OBJECT
public:
    explicit TfrmTilordne(QWidget* owner = nullptr);

    // The laboratory's addressee and its samples; its name becomes the search.
    void ShowLabAddressee(const TLabAddressee& lab, const QList<TLabImportQuestions::TSampleLine>& samples);
    // The VIRID of our current addressee, as stored; empty when none.
    QString ChosenVirid() const;
    // Whether the samples are listed (else the note on customers stands there).
    bool SamplesShown() const;

protected:
    QString OurRecordText() const override;
    bool ConfirmSkip() override;

private:
    QLabel* lblNavn = nullptr;
    QLabel* lblAdresse = nullptr;
    QLabel* lblPostnr = nullptr;
    QLabel* lblDiverse = nullptr;
    QLabel* lblTelefon = nullptr;
    QLabel* lblFax = nullptr;
    QGroupBox* gbProver = nullptr;
    QTreeWidget* lvProver = nullptr;
    QLabel* lblNote = nullptr;
};
