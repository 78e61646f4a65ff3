// The settings of web publishing: a value list of server, user, password,
// folder and file name. The values are kept in the program's INI file
// (section "webSetup") when "Lagre som standard" is ticked; the password is
// kept in the user's secret store instead and is never shown. A user who has
// stored no password gets the office's shared one (the shared setting
// FTPPASSORD, "vintrelo" until the office sets another), by the same rule as
// the login's master password.
#pragma once

#include <QDialog>

#include "sys/IniFile.h"

class QCheckBox;
class TUserDirectory;
class QTableWidget;

class TfrmWebDeploySetup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmWebDeploySetup(QWidget* parent = nullptr);
    ~TfrmWebDeploySetup() override;

    QTableWidget* ValueListEditor1 = nullptr;
    // Rows are addressed from 1.
    QString Value(int row) const;
    void SetValue(int row, const QString& value);
    int RowCount() const;
    // The program's INI file: the program's name with ".INI", in its folder.
    static QString IniPath();
    // Where the shared settings are read (none: the built-in defaults). The
    // directory must outlive every settings dialog.
    static void SetSharedSettings(const TUserDirectory* settings);
    // The office's shared FTP password.
    static QString SharedPassword();

protected:
    void AddRow(const QString& key, const QString& defaultValue, bool secret = false);
    // Reads every row from the INI file (secret rows from the secret store).
    void FormCreate();
    void StoreValues();
    zv::sys::IniFile ini_;
    int secretRow_ = 0;
};

class TwebSetup : public TfrmWebDeploySetup {
    Q_OBJECT
public:
    explicit TwebSetup(QWidget* parent = nullptr);
    ~TwebSetup() override;
    QCheckBox* SaveAsDefault = nullptr;
    // Values are stored when the dialog ends, OK or Cancel, if ticked.
    void FormDestroy();

private:
    bool stored_ = false;
};
