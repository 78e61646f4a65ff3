// TdmRskrv ("dmRskrv"): makes and sends one circular letter: the card's main
// document merged once per recipient of the recipient file, or mailed to
// every recipient with an e-mail address. It lives for one circular and owns
// the recipients' module (dmRundskriv).
//
// The letter: the card's document is opened, its copy saved as tempfil.doc;
// the card addressee's name, address and post line (and code) are made merge
// fields, the result saved as the template tempfil.dot, and the merge of that
// template over the recipient file is saved as flettet.doc, all in the local
// work folder. Only a merge that made its letters logs the recipients.
//
// The mail: one mail to each recipient with an address, from the user's own
// address through the office's SMTP server, with the card's document
// attached; each recipient reached is logged. No recipient sees another's
// address.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class TWordProcessor;
class TMergeClass;
class TdmRundskriv;

class TdmRskrv : public QObject {
    Q_OBJECT
public:
    // Throws what the recipients' module throws when rundskrv.dbf cannot be opened.
    explicit TdmRskrv(QObject* owner = nullptr);
    ~TdmRskrv() override;

    TWordProcessor* WP1 = nullptr;
    TMergeClass* MergeClass1 = nullptr;
    TdmRundskriv* dmRundskriv = nullptr;
    // The card's archive document.
    QString DocumentPath;
    // Progress of a merge or a mailing (percent, text).
    std::function<void(int percent, const QString& message)> OnProgress;

    // The files of the local work folder a circular uses.
    static QString TempDocPath();
    static QString TempDotPath();
    static QString MergedDocPath();

    // Opens the document; a failure is told ("Kunne ikke åpne ...") and
    // leaves the driver without a document.
    void OpenDocument(const QString& path);
    // Makes the open document the circular's template. Throws TZvError with
    // the reason when it cannot.
    void PrepareMainDocument(const QString& code, const QString& name, const QString& postLine,
                             const QString& address);
    // Merges the template over the recipients into flettet.doc and logs
    // them; false (the user told) when no letters were made.
    bool RunMerge();
    // True when every recipient has an address, or the user goes on without
    // those who lack one.
    bool ConfirmMissingEmails();
    // Mails the card's document to the recipients; the number reached.
    int SendCircularMail(const QString& attachment, const QString& subject, const QString& body);

private:
    void Progress(int percent, const QString& message);
};
