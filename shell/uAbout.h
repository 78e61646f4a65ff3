// TAboutBox: the about box ("Om..") with the program's title, icon, version
// and the date of the program file; freed when it closes.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // "Versjon: <version> datert <dd.mm.yyyy>", with " [Klient/Server]" when
    // the tables are reached through the database server; "Ingen
    // versjonsinfo" when the program carries no version.
    static QString VersionText(const QString& version, const QDate& fileDate, bool serverMode);

    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QPushButton* OKButton = nullptr;

private:
    void FormCreate();
};
