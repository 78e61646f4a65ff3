// TfrmEdtVurd ("Prøvevurdering/detaljer"): the assessment window of the
// sample list, a small tool window that stays on top. Its five assessments,
// the decision box and "Lest/vurdert av:" stand on the list's current sample;
// choosing an assessment makes the user the one who assessed it. "&Oppdater"
// gives the marked samples the assessment, "Oppdater &alle" the whole series
// (the list's UpdateAssessment with 1 or 8); both only while the sample is
// being edited. Without a current sample (the list is empty, as under an
// addressee without samples) the window shows nothing and takes nothing.
// "&Lukk" hides the window; so does its close button, and so does the list
// leaving the screen; each tells the list (Closed), whose "&Vurdering" is
// then off.
#pragma once

#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QPushButton;
class TDBVlxComboBox;
class TVxDbLookUp;

namespace zv::db {
class DataSet;
class DataSource;
}

class TfrmEdtVurd : public QWidget {
    Q_OBJECT
public:
    // `update`: the list's UpdateAssessment.
    TfrmEdtVurd(QWidget* owner, std::function<void(int mode)> update);

    // Binds the window to the list's dataset (when it is shown).
    void BindTo(zv::db::DataSet* dataSet);
    // Enables the update buttons by the state of the list's row.
    void UpdateButtons();

signals:
    // The user closed the window (or it closed itself after an error).
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void AssessmentChosen();
    void HideAndTell();
    void FollowRow();

    std::function<void(int)> update_;
    zv::db::DataSource* dsoVurd = nullptr;
    std::array<TDBVlxComboBox*, 5> cbV{};
    QCheckBox* cbVedtak = nullptr;
    TVxDbLookUp* vxVurdAv = nullptr;
    QPushButton* btnOppdater = nullptr;
    QPushButton* btnOppdaterAlle = nullptr;
    QPushButton* btnLukk = nullptr;
    QWidget* gbVurdering = nullptr;
};
