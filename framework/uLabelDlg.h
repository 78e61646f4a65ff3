// TfrmLabelDlg: the label dialog of the list and record windows: the address
// or folder label of the addressee that the current record names, by its
// customer (KUNDE), its addressee code (REKV) or its internal id (VIRID).
// The addressee is read through the lookup module.
//
// Entry points (each keeps the caller's data set on its record):
//   LabelDialog     the dialog for the current record
//   Labelprint      the current record's label, printed at once
//   LabelprintMore  one label for each marked row, in one print
#pragma once

#include "uLabelDlgBase.h"

#include <vector>

class TfrmLabelDlg : public TfrmLabelDlgBase {
    Q_OBJECT
public:
    explicit TfrmLabelDlg(QWidget* parent = nullptr);

    // Chooses the key field (KUNDE when filled, REKV, VIRID); without one it
    // warns and gives false.
    bool BindDataSource(zv::db::DataSource* source) override;
    // The label of the current record's addressee; nothing changes while the
    // record names the addressee built last (the text may have been edited).
    void BuildLabel(int labelType) override;
    // The labels of the addressees that `rows` name, in order (a row whose
    // addressee does not exist is left out after the warning).
    std::vector<TLabel> LabelsForRows(const std::vector<zv::db::Bookmark>& rows);

    const QString& KeyField() const { return keyField_; }

protected:
    void ForgetLastKey() override { lastKey_.reset(); }

private:
    std::optional<TAddresseeLabel> ReadAddressee(const QString& key);

    QString keyField_;
    bool byVirid_ = false;
    std::optional<QString> lastKey_;
};

// `source` is the list's or record window's data source.
void LabelDialog(zv::db::DataSource* source);
void Labelprint(zv::db::DataSource* source);
void LabelprintMore(zv::db::DataSource* source, const std::vector<zv::db::Bookmark>& marked);

// Whether the current record can have a label: it has a REKV field with a
// value, or the data set has a field VIRID or KUNDE (a record window shows
// its label actions then).
bool HasLabelKey(const zv::db::DataSet& dataSet);
// Whether rows of the data set can have labels: it has a field REKV, VIRID or
// KUNDE (a list window shows its label actions then).
bool HasLabelFields(const zv::db::DataSet& dataSet);
