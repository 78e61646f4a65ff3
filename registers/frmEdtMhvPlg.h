// TfrmEdtMhvPlg ("Pålegg/vedtak"): the record window of an order or decision
// of an inspection, over TdmEdtMhvPlg. A blue header names the inspected
// addressee and the inspection date; the order's fields stand in three
// groups: the advance notice and order, the decision, and the result. The
// record page ("Skriv ut") shows them in the same order.
#pragma once

#include "framework/uFrmEdit.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TDBVlxComboBox;
class TDBVlxKalDLG;
class TdmEdtMhvPlg;

class TfrmEdtMhvPlg : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtMhvPlg(QWidget* owner = nullptr);

    static constexpr int kHelpContext = 8080;

    TdmEdtMhvPlg* Module() const { return module_; }
    void PrintRecord() override;

private:
    void CreateModule();
    void CreateControls();
    QWidget* CreateHeader();
    QWidget* CreateOrderGroup();
    QWidget* CreateDecisionGroup();
    QWidget* CreateResultGroup();
    TDBVlxKalDLG* DateEdit(const char* name, const QString& field);
    TDBVlxComboBox* PairCombo(const char* name, const QString& field, bool decisions);

    TdmEdtMhvPlg* module_ = nullptr;
    QLabel* lblBedrift = nullptr;
    QLabel* lblTilsynsdato = nullptr;
    QLineEdit* dbeGjelder = nullptr;
    QPlainTextEdit* mmKonkl = nullptr;
    TDBVlxKalDLG* dbkFhvDato = nullptr;
    TDBVlxKalDLG* dbkFristFhv = nullptr;
    TDBVlxKalDLG* dbkFrist = nullptr;
    TDBVlxKalDLG* dbkVedtDato = nullptr;
    TDBVlxComboBox* dbcVedtak = nullptr;
    TDBVlxComboBox* dbcMiddel = nullptr;
    TDBVlxKalDLG* dbkResDato = nullptr;
    TDBVlxComboBox* dbcResultat = nullptr;
};
