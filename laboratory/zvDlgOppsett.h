// TfrmDlgOppsett ("Analyseoppsett"): picks an analysis set-up for a sample.
// The list holds the set-ups of the sample's material, of its group and
// those for every material (code, name, material); the analyses of the
// chosen set-up are listed beside it (code, text, unit).
#pragma once

#include "framework/uDlgBase.h"

class QTreeWidget;
class TdmEdtProver;

class TfrmDlgOppsett : public TfrmDlgBase {
    Q_OBJECT
public:
    TfrmDlgOppsett(TdmEdtProver& module, const QString& material, const QString& current, QWidget* parent = nullptr);

    // The chosen set-up's code; empty when none is chosen.
    QString ChosenSetup() const;
    // Chooses the row of a set-up code (as the user clicks it).
    bool Choose(const QString& setup);
    // The analyses listed for the chosen set-up, as "code text".
    QStringList ListedAnalyses() const;

private:
    void FillSetups();
    void DataSource1DataChange();

    TdmEdtProver& module_;
    QString material_;
    QTreeWidget* DBLookupListBox1 = nullptr;
    QTreeWidget* ListView1 = nullptr;
};
