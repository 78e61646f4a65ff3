// TfrmEdtFakt ("Faktura"): the record window of an invoice, over TdmEdtFakt.
// Page "Faktura": the addressee, the invoice, due and payment dates, the
// totals (read only), the documents to write ("Faktura", "Kopi",
// "Oppfølging", "Til Word") and the extra text; page "Faste oppl.": the
// sender's fixed data. Below, the invoice's lines ("Varer") and remarks.
//
// "Beregn" (F9) totals the lines; "Til KontoOversikt" enters a paid
// invoice's lines in the account overview; both stand in the menu "Data"
// and the tool bar. Saving a line in the line window totals its invoice in
// every window that shows it.
#pragma once

#include "framework/uFrmEdit.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TDBVlxKalDLG;
class TdmEdtFakt;
class TInvoiceSettingsPage;
class TListTabs;
class TVxDbLookUp;

class TfrmEdtFakt : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtFakt(QWidget* owner = nullptr);
    ~TfrmEdtFakt() override;

    static constexpr int kHelpContext = 8300;

    TdmEdtFakt* Module() const { return module_; }
    TListTabs* Tabs() const { return tabs_; }
    // The invoice's FID (as stored) on screen.
    QString Fid() const;

    // "Beregn".
    void Count();
    // "Til KontoOversikt".
    void TransferToAccounts();
    // "Til Word".
    void WriteDocuments();

    // A line of invoice `fid` was saved or deleted: this window's invoice,
    // when it is that one, totals its lines again. True when it was.
    bool LineChanged(const QString& fid);

protected:
    void showEvent(QShowEvent* event) override;
    // A copy has none of the lines of the invoice it was made from: its
    // totals are those of its own lines.
    void GeneratedCopy() override;

private:
    void CreateModule();
    QWidget* CreateInvoicePage();
    void CreatePages();
    void CreateActions();
    void ShowNumber();

    TdmEdtFakt* module_ = nullptr;
    QLabel* lblFakturaNr = nullptr;
    QTabWidget* pgcMain = nullptr;
    TVxDbLookUp* edVirid = nullptr;
    TDBVlxKalDLG* dbkDato = nullptr;
    TDBVlxKalDLG* dbkFrist = nullptr;
    TDBVlxKalDLG* dbkBetalt = nullptr;
    QLineEdit* dbeSum = nullptr;
    QLineEdit* dbeMva = nullptr;
    QLineEdit* dbeEndsum = nullptr;
    QCheckBox* cbFaktura = nullptr;
    QCheckBox* cbKopi = nullptr;
    QCheckBox* cbOppfolging = nullptr;
    QPushButton* btnWord = nullptr;
    QLineEdit* dbeEkstra = nullptr;
    TInvoiceSettingsPage* tsFaste = nullptr;
    QTabWidget* pgcLower = nullptr;
    TListTabs* tabs_ = nullptr;
    QPlainTextEdit* mmMerknad = nullptr;
    QAction* acCount = nullptr;
    QAction* acOversikt = nullptr;
    bool shownOnce_ = false;
    QString linkedFid_;
};

// Every open invoice window showing invoice `fid` totals its lines again;
// when none does, the stored invoice is totalled in the folder `dataPath`.
void RecountInvoiceAfterLineChange(const QString& dataPath, const QString& fid);
