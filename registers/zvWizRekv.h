// TfrmWizzREKV ("Ny REKV..."): the wizard that proposes a free addressee
// code. The user chooses how much of the code to give (nothing, the group,
// group and place, or all of it) and the wizard completes it; OK keeps the
// wizard open until the proposal is a six-character code nobody has.
#pragma once

#include "framework/uWizz.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TdmWizRekv;
class TVxLookUp;

class TfrmWizzREKV : public TfrmWizz {
    Q_OBJECT
public:
    explicit TfrmWizzREKV(QWidget* parent = nullptr);
    ~TfrmWizzREKV() override;

    // The accepted proposal after OK.
    QString Proposal() const { return proposal_; }
    // The wizard shown modally: the code, nothing when cancelled.
    static std::optional<QString> Run(QWidget* owner);

private:
    void CreatePages();
    void GenerationChosen(int choice);
    void GroupChanged();
    void PlacePageShown();
    void OkClicked();
    std::optional<QString> Propose();
    int Choice() const;

    TdmWizRekv* module_ = nullptr;
    QRadioButton* rgGenerer[4] = {};
    QLineEdit* mlOneTwo = nullptr;
    QLabel* lblOneTwo = nullptr;
    QLineEdit* Edit3 = nullptr;
    QComboBox* cboGeo = nullptr;
    QLabel* lblCounty = nullptr;
    QLabel* lblPrefix = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* lblEdit1 = nullptr;
    QLabel* lblLast = nullptr;
    QLabel* lblPage3Next = nullptr;
    bool placesFilled_ = false;
    QString proposal_;
};
