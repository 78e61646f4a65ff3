// TfrmInfoArkivMain: the details of the journal browse's current card under
// its grid: journal number, case, addressee, case officer, company archive,
// title, kind and status in words. The texts come from ArkivInfoOf, which
// reads the card and the lookup module only.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace zv::db {
class DataSet;
}

struct TArkivInfo {
    QString Jrn;         // "12/26"
    QString Sak;         // "2026/4-2"
    QString Rekv;
    QString Adr;         // the addressee's name
    QString Saksbeh;     // the case officer's name
    QString Bedrift;     // trade, municipality and name of the company archive
    QString Overskrift;
    QString Type;        // the kind in words
    QString Status;      // status date (when set) and the status in words
};

// The details of the current card of an NMK01 dataset.
TArkivInfo ArkivInfoOf(const zv::db::DataSet& card);

class TfrmInfoArkivMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmInfoArkivMain(QWidget* parent = nullptr);
    void Show(const TArkivInfo& info);
    // The shown text of a label by its caption ("Jrnlnr:"), for the windows
    // that read the details (tests among them).
    QString Text(const QString& caption) const;

private:
    QLabel* lblJrn = nullptr;
    QLabel* lblSak = nullptr;
    QLabel* lblRekv = nullptr;
    QLabel* lblAdr = nullptr;
    QLabel* lblSaksbeh = nullptr;
    QLabel* lblBedrift = nullptr;
    QLabel* lblOverskrift = nullptr;
    QLabel* lblType = nullptr;
    QLabel* lblStatus = nullptr;
};
