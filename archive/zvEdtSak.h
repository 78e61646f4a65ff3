// TfrmEdtSak ("Sak"): the record window of one case, over its own TdmEdtSak.
// A new case is numbered when it is stored ("Saknr. blir beregnet ved
// lagring."); its registration date, title and case officer are required.
// Pages: "Merknader", "Arkivopplysninger" (archive key or K-codes, the
// company the case concerns, exemption and years to keep) and "Arkivkort"
// (the case's cards). A user with the system right may change a case number
// by hand ("Endre Saksr. manuelt"), which checks nothing.
#pragma once

#include "framework/uFrmEdit.h"

#include <QPointer>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QWidget;
class TDBVlxComboBox;
class TDBVlxKalDLG;
class TdmEdtSak;
class TfrmBrowse;
class TKKoderFrame;
class TVxDbLookUp;

class TfrmEdtSak : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtSak(QWidget* owner = nullptr);

    static constexpr int kHelpContext = 4020;

    TdmEdtSak* Module() const { return dm_; }
    QTabWidget* Pages() const { return PageControl1; }
    // The card list on "Arkivkort" (made when the tab is first shown).
    TfrmBrowse* CardList() const;

    // "Endre Saksr. manuelt".
    void ChangeNumberByHand();

    bool Validate() override;
    void UpdateCaption() override;
    void PrintRecord() override;

private:
    void BuildControls();
    QWidget* BuildArchivePage();
    void OnStateChange();
    void OnDataChange();
    void ShowCards();
    QString Text(const char* field) const;

    TdmEdtSak* dm_ = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* tsArkivkort = nullptr;
    QLabel* lblSaksnr = nullptr;
    QLabel* lblNotice = nullptr;
    QWidget* pnlNumber = nullptr;
    QLineEdit* edTittel = nullptr;
    TDBVlxKalDLG* dRegDato = nullptr;
    TDBVlxKalDLG* dAvsluttet = nullptr;
    TVxDbLookUp* edSaksbeh = nullptr;
    TVxDbLookUp* edArkiv = nullptr;
    TVxDbLookUp* edVirid = nullptr;
    TDBVlxComboBox* cbOppbevar = nullptr;
    TKKoderFrame* KKoderFrame = nullptr;
    QPlainTextEdit* mmMerknad = nullptr;
    QAction* acEndreNr = nullptr;
    QPointer<TfrmBrowse> cards_;
    int previousState_ = 0;
};
