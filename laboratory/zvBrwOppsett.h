// TfrmBrwOppsett ("Analyseoppsett"): the picker of an analysis set-up, a
// prepared list of analyses to add to a sample. The left list holds every
// set-up name; choosing one shows, ticked, the analyses of the set-up for the
// trade the picker was given (or its trade group, or every trade). OK hands
// the ticked analyses' record ids to the caller (ChosenAnalyses), in list
// order; "Avbryt" hands none. A code of the set-up that the analysis register
// no longer has is not listed, and the user is told which.
#pragma once

#include "framework/uDlgBase.h"

#include <QStringList>

class QTreeWidget;
class TdmEdtOppsett;

class TfrmBrwOppsett : public TfrmDlgBase {
    Q_OBJECT
public:
    explicit TfrmBrwOppsett(QWidget* parent = nullptr);

    // Fills the set-up names for a trade (a trade code of the trade register,
    // or empty for the set-ups of every trade), with the trade's name in the
    // caption.
    void LoadSetupNames(const QString& tradeCode);
    // Chooses the set-up `code` in the left list, as a click on it does.
    bool ChooseSetup(const QString& code);
    // The record ids of the ticked analyses, after OK.
    const QStringList& ChosenAnalyses() const { return chosen_; }

private:
    void lvNavnChange();
    void BitBtn1Click();

    TdmEdtOppsett* module_ = nullptr;
    QTreeWidget* lvNavn = nullptr;
    QTreeWidget* lvAnalyser = nullptr;
    QString tradeCode_;
    QStringList chosen_;
    QStringList toldMissing_;   // set-ups whose lost analyses the user was told of
};
