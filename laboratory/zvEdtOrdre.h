// TfrmEdtOrdre ("Ordre"): the record window of a laboratory order, over
// TdmEdtOrdre. It takes its kind from its owner's Tag when it has none of
// its own (the order panel's kind). Which controls show depends on the kind:
//
//   kind 1 ("Oppdrag")       "Oppdragsgiver:": whom the order is for, of the
//                            customers the addressee's categories allow
//   kind 3 ("MHV")           no "Type prøveuttak:" (an inspection's samples)
//   kind 5 ("Kjøttkontroll") "Velg adressat:": the addressee the order is for
//
// The order's status and status date are shown, not edited: a new order is
// "Under arbeid", and the laboratory's answer finishes it. The caption names
// the addressee ("Ordre: " and the name); "Merket:" reads "VAM-referanse:"
// for import samples. "&Skriv ut" fills the office's order sheet and shows it
// in the preview ("Ordreskjema").
#pragma once

#include "framework/uFrmEdit.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TDBVlxComboBox;
class TDBVlxKalDLG;
class TVxDbLookUp;
class TdmEdtOrdre;

class TfrmEdtOrdre : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtOrdre(QWidget* owner = nullptr);

    TdmEdtOrdre* Module() const { return module_; }
    // The record kind of the window.
    int OrderKind() const;

    // The order sheet of the current order, shown in the preview.
    void PrintRecord() override;
    // The customers "Oppdragsgiver:" offers for the current order's addressee.
    void FillCustomerList();

private:
    void CreateModule();
    void CreateControls();
    QWidget* CreateAddresseeGroup();
    QWidget* CreateOrderGroup();
    void ApplyKind();
    void OnRecordChange();
    void UpdateMarkingLabel();

    TdmEdtOrdre* module_ = nullptr;
    QGroupBox* gbAdressat = nullptr;
    TVxDbLookUp* edAdressat = nullptr;
    QLabel* lblOppdrag = nullptr;
    TDBVlxComboBox* cbOppdrag = nullptr;
    QLabel* lblPrvType = nullptr;
    TDBVlxComboBox* cbPrvType = nullptr;
    TDBVlxKalDLG* dbkDato = nullptr;
    QLineEdit* dbeGjelder = nullptr;
    TVxDbLookUp* edSaksbeh = nullptr;
    TDBVlxComboBox* cbStatus = nullptr;
    TDBVlxKalDLG* dbkUtfort = nullptr;
    QLabel* lblOrdrenr = nullptr;
    QLabel* lblMerket = nullptr;
    QLineEdit* dbeMerket = nullptr;
    QPlainTextEdit* mmMerknad = nullptr;
};
