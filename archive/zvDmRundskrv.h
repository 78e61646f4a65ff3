// TdmRundskriv ("dmRundskriv"): the recipients of a circular letter and its
// log. The recipient file rundskrv.dbf lies in this station's local work
// folder (the addressee list writes it); NMKRSKRV logs each recipient of a
// card's merged letter once, NMKRSKRVMAIL each recipient a card's letter
// was mailed to. Log ids are taken under the semaphore record: a row is
// never stored without its id.
#pragma once

#include "core/uDataModuleSemaphor.h"

#include <QString>
#include <QVector>

class TdmRundskriv : public TdmSemaphor {
    Q_OBJECT
public:
    explicit TdmRundskriv(QObject* owner = nullptr);

    zv::db::TableDataSet* tRsk = nullptr;           // rundskrv.dbf, local work folder
    zv::db::TableDataSet* tNMkRskrv = nullptr;      // the letter log, by RSKID
    zv::db::TableDataSet* tNMkRskrvMail = nullptr;  // the e-mail log, by RSKID

    // One record of the recipient file.
    struct Recipient {
        QString Name;      // f01: the name for address lines
        QString Address;   // f02
        QString PostLine;  // f03
        QString Code;      // f04: REKV
        QString Email;     // fep
    };
    QVector<Recipient> Recipients();

    // Logs every recipient of the file for the card whose archive document
    // is `documentPath`, each card and recipient once; returns how many rows
    // were written. A recipient whose code no longer exists is logged
    // without an internal id.
    int LogRecipients(const QString& documentPath);
    // Logs that the card's letter was mailed to the addressee `code`.
    void LogMailRecipient(const QString& documentPath, const QString& code);

private:
    bool LogOnce(zv::db::TableDataSet& log, const QString& keyTag, const QString& aar, const QString& jrnlnr,
                 const QString& code);
    void BeforePostLogRow(zv::db::DataSet& row);
};
