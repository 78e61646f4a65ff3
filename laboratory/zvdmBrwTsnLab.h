// TdmBrwTsnLab: the data module of the sample list. Its table shows the
// samples in journal order with the texts the list computes: the kind, the
// addressee's name, the material's name and EU code and the journal number.
// The assessments and the EU code are shown only for the kinds that are
// assessed (2, 4, 5); the kind only where the list shows samples of every
// kind or those of one addressee.
//
// The list's actions on several samples change each under its record lock
// and leave a sample another workstation holds as it is (TSampleChange).
#pragma once

#include "zvdmEdtTsnLab.h"

#include "core/RowSeeksAhead.h"

#include <QPair>

// One sample of the printed listing: the addressee's name, then rows of a
// label and a text (the journal number, the date taken, the material, then
// each analysis with its result and unit).
struct TSampleListing {
    QString Addressee;
    QList<QPair<QString, QString>> Lines;
};

class TdmBrwTsnLab : public TdmEdtTsnLab {
    Q_OBJECT
public:
    explicit TdmBrwTsnLab(QObject* owner = nullptr);

    zv::db::TableDataSet* tNMk241 = nullptr;   // the analyses, for the printed listing

    // Shows or hides the kind-dependent columns; `tiedByVirid` when the list
    // is a sub-list tied to its host by VIRID.
    void UpdateColumnVisibility(bool tiedByVirid);

    // "Merk som lest": read today by the user, locked against the import.
    TSampleChange MarkRead(const QList<uint32_t>& recnos);
    // "Definer oppdragsgiver": the samples become of `kind`, with the
    // customer of that kind, locked against the import.
    TSampleChange DefineKind(const QList<uint32_t>& recnos, int kind);
    // "Lås opp": open to a later import again, no longer read.
    TSampleChange UnlockForImport(const QList<uint32_t>& recnos);
    // The assessment copied to the samples, read today and locked.
    TSampleChange CopyAssessment(const QList<uint32_t>& recnos, const TSampleAssessment& assessment);

    // The printed listing of the samples (by record number), in that order.
    QList<TSampleListing> Listing(const QList<uint32_t>& recnos);

    // Computed texts of a sample (also used by the printed listing).
    QString AddresseeName(const QString& virid);
    QString MaterialText(const QString& materialTabId);
    QString MaterialEuCode(const QString& materialTabId);

protected:
    void DataModuleCreate() override;

private:
    void DeclareFields();
    void tNmk24CalcFields(zv::db::DataSet& sample);

    // The addressees and materials of the rows the list is about to draw,
    // sought together ahead.
    TRowSeeksAhead ahead_;
};
