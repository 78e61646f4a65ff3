// TfrmChangeRekv ("Endre REKV kode..."): changes an addressee's code
// everywhere it is stored, or, when the new code belongs to another
// addressee and the user agrees, merges the addressee into that one. The
// result list shows each table and field with the number of records
// changed.
#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TVxLookUp;

class TfrmChangeRekv : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChangeRekv(QWidget* parent = nullptr);
    ~TfrmChangeRekv() override;

    void SetOldCode(const QString& code);
    // The code the addressee has after the last run; empty when none ran.
    QString ChangedTo() const { return changedTo_; }

    // The dialog shown modally on `oldCode`: the new code after a run.
    static std::optional<QString> Run(QWidget* owner, const QString& oldCode);

private:
    void NewCodeChanged();
    void NewCodeEntered();
    void Continue();
    void OpenWizard();
    QString OldCode() const;
    QString NewCode() const;

    QMetaObject::Connection focusConnection_;
    TVxLookUp* eKode = nullptr;
    QLineEdit* eNyKode = nullptr;
    QToolButton* btnWizard = nullptr;
    QLabel* lblNy = nullptr;
    QPushButton* bFortsett = nullptr;
    QPushButton* bAvslutt = nullptr;
    QProgressBar* pbRecords = nullptr;
    QProgressBar* pbTables = nullptr;
    QTreeWidget* lvResult = nullptr;
    bool merge_ = false;
    QString changedTo_;
};
