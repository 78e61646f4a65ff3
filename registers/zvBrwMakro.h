// TfrmBrwMakro ("Makro"): the list of text macros (code records of kind "N"
// whose codes begin with "M"), opened floating by "Makrotekst" of a record
// window. The grid shows the macro names, the panel under it the text;
// "Sett inn tekst" puts the text into the memo the record window chose and
// closes the list. New and changed macros are made in TfrmEdtMakro.
#pragma once

#include "framework/uFrmBrowsePanel.h"

#include "core/uDataModule.h"

class QPlainTextEdit;
class TfrmEdit;

class TdmBrwMakro : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmBrwMakro(QObject* owner = nullptr);
    zv::db::TableDataSet* tNMk50 = nullptr;

protected:
    void DataModuleCreate() override;
};

class TfrmBrwMakro : public TfrmBrowsePanel {
    Q_OBJECT
public:
    explicit TfrmBrwMakro(QWidget* parent = nullptr);

    // The record window that opened the list.
    TfrmEdit* Target() const;
    void Settinn();

private:
    void UpdateSettinn();

    QAction* acSettinn = nullptr;
    QPlainTextEdit* mmTekst = nullptr;
};
