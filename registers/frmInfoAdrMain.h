// TfrmInfoAdrMain ("Adressater"): the details of the addressee list's current
// row on the list's tab "Detaljer": code, case officer, name, telephone, an
// e-mail link, the internal id, the status with its date and the
// approved-until date (red once it has passed).
#pragma once

#include "framework/uInfoWindow.h"

#include <QColor>
#include <QString>

class QLabel;
class TVxWWW;

// What the info window shows of one addressee.
struct TAdrInfo {
    QString Rekv;
    QString Saksbeh;     // "KBH: Kari Bakken Holm"
    QString Navn;        // NAVN and NAVN2
    QString Telefon;
    QString Epost;       // the address; empty: no link
    QString IdText;      // "ZorID: ..."
    QString Status;      // the status text
    QString Per;         // the status date, dd.MM.yyyy
    QString GodkjTil;    // the approved-until date, dd.MM.yyyy
    QColor GodkjTilColor;
};

class TfrmInfoAdrMain : public TfrmInfoWin {
    Q_OBJECT
public:
    explicit TfrmInfoAdrMain(QWidget* parent = nullptr);

    void ShowInfo(const TAdrInfo& info);
    // The text of a value label by its caption ("Navn:", "Status:" ...; "Id"
    // for the id, "Epost" for the link); empty for an unknown one.
    QString ValueText(const QString& caption) const;

private:
    QLabel* AddRow(const QString& caption, const char* name);

    QLabel* lblRekv = nullptr;
    QLabel* lblSaksbeh = nullptr;
    QLabel* lblNavn = nullptr;
    QLabel* lblTelefon = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblPer = nullptr;
    QLabel* lblGodkjTil = nullptr;
    QLabel* lblId = nullptr;
    TVxWWW* wwwEpost = nullptr;
};
