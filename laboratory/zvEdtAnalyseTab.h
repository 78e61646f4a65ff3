// TfrmEdtAnalyseTab ("Analyse/undersøkelse") and TfrmEdtMaterialeTab
// ("Prøvematerialer/objekter"): the record windows of the laboratory's
// analysis codes and material codes, records of the code table. The lookup
// module opens them by the names "TsnAnalyse" and "TsnMateriale", the sample
// list from its tables menu ("&Rediger" in the search).
//
// The analysis window shows the unit ("Benevning:") and the number format of
// answers ("Format:") that the code keeps at fixed positions of PLSU; a save
// writes them back at their positions and leaves the rest of PLSU (price,
// method, accreditation ...) as it was.
#pragma once

#include "framework/uFrmEdit.h"

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class TdmEdtNMk24Tab;

class TfrmEdtNMk24TabBase : public TfrmEdit {
    Q_OBJECT
public:
    TdmEdtNMk24Tab* Module() const { return module_; }

protected:
    explicit TfrmEdtNMk24TabBase(QWidget* owner);
    // Builds the window over its module: the code, the text and the remarks.
    void Build(const std::function<TdmEdtNMk24Tab*(QObject*)>& moduleClass, const QString& moduleName);
    // The form the register's own rows go into, after "Kode:" and "Tekst:".
    class QFormLayout* Form() const { return form_; }

private:
    TdmEdtNMk24Tab* module_ = nullptr;
    QFormLayout* form_ = nullptr;
    QLineEdit* dbeKode = nullptr;
    QLineEdit* dbeTekst = nullptr;
    QPlainTextEdit* mmMerknad = nullptr;
};

class TfrmEdtAnalyseTab : public TfrmEdtNMk24TabBase {
    Q_OBJECT
public:
    explicit TfrmEdtAnalyseTab(QWidget* owner = nullptr);

    bool Save() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowPackedFields();
    void BeginEdit();

    QLineEdit* edBenevning = nullptr;
    QLineEdit* edFormat = nullptr;
};

class TfrmEdtMaterialeTab : public TfrmEdtNMk24TabBase {
    Q_OBJECT
public:
    explicit TfrmEdtMaterialeTab(QWidget* owner = nullptr);
};
