/*
 * Opens the recipient file and the two circular logs and writes rows to the logs. The recipient
 * file comes from the LOCAL location with no tag check and with OEM translation. Both logs share
 * one BeforePost hook that gives each new row its RSKID. Recipients copies the whole recipient
 * file into a list. LogRecipients and LogMailRecipient take the card's journal key from its
 * document path and pass each addressee code to LogOnce. LogOnce adds a row only when none exists
 * yet for that journal key and internal id.
 */
#include "zvDmRundskrv.h"

#include "CircularLetters.h"

#include "core/FieldText.h"
#include "core/NewRecordKey.h"
#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/TableDataSet.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::TableDataSet;

TdmRundskriv::TdmRundskriv(QObject* owner) : TdmSemaphor(owner)
{
    setObjectName(QStringLiteral("dmRundskriv"));
    tRsk = AddTable(QStringLiteral("tRsk"), QStringLiteral("rundskrv.dbf"), QString(), kTagNoCheck, QStringLiteral("LOCAL"));
    tRsk->setOemTranslate(true);
    tNMkRskrv = AddTable(QStringLiteral("tNMkRskrv"), QStringLiteral("NMKRSKRV.DBF"), QStringLiteral("RSKID"));
    tNMkRskrvMail = AddTable(QStringLiteral("tNMkRskrvMail"), QStringLiteral("NMKRSKRVMAIL.DBF"), QStringLiteral("RSKID"));
    for (TableDataSet* log : {tNMkRskrv, tNMkRskrvMail})
        log->setHandler(DataSetEvent::BeforePost, [this](DataSet& row) { BeforePostLogRow(row); });
}

void TdmRundskriv::BeforePostLogRow(DataSet& row)
{
    try {
        // Abandon means a refused key aborts the post. The user is told, and the Abort is rethrown
        // so the row is not stored.
        AssignNewKey(*this, static_cast<TableDataSet&>(row), QStringLiteral("RSKID"), QStringLiteral("RSKID"),
                     TKeyRefusal::Abandon);
    } catch (const zv::db::Abort&) {
        zv::sys::Dialogs::current().message(QStringLiteral("Kunne ikke lagre posten!"));
        throw;
    }
}

QVector<TdmRundskriv::Recipient> TdmRundskriv::Recipients()
{
    QVector<Recipient> out;
    // The loop moves tRsk's cursor and leaves it at the end of the file.
    for (tRsk->first(); !tRsk->eof(); tRsk->next())
        out.append({Text(*tRsk, "f01"), Text(*tRsk, "f02"), Text(*tRsk, "f03"), Text(*tRsk, "f04"), Text(*tRsk, "fep")});
    return out;
}

bool TdmRundskriv::LogOnce(TableDataSet& log, const QString& keyTag, const QString& aar, const QString& jrnlnr,
                           const QString& code)
{
    QString virid;
    // Without the lookup module, or for a code it cannot map, virid stays empty. The row is then
    // searched and stored with a blank internal id.
    if (dmLookup)
        dmLookup->ConvertAdrKey(code, false, virid, true);
    // The id goes through PadRight(…, 7) before it is joined to year and number, so the search key
    // has a fixed layout.
    const QString wanted = PadRight(virid, 7);
    const QString tag = log.indexName();
    // The guard restores the log's index on every exit, the early return included.
    struct Restore {
        TableDataSet& t;
        QString tag;
        ~Restore() { t.setIndexName(tag); }
    } restore{log, tag};
    log.setIndexName(keyTag);
    // A row already present for this card and addressee writes nothing, so a circular merged or
    // mailed twice is logged once per recipient.
    if (log.findKey(aar + jrnlnr + wanted, true))
        return false;
    log.append();
    log.field(QStringLiteral("VIRID")).setValue(virid);
    log.field(QStringLiteral("AAR")).setValue(aar);
    log.field(QStringLiteral("JRNLNR")).setValue(jrnlnr);
    log.field(QStringLiteral("DATO")).setValue(zv::sys::Clock::current().today());
    log.post();
    return true;
}

int TdmRundskriv::LogRecipients(const QString& documentPath)
{
    QString aar, jrnlnr;
    // A document path that yields no journal key logs nothing and returns 0.
    if (!CircularLetters::JournalKeyOfDocument(documentPath, aar, jrnlnr))
        return 0;
    int written = 0;
    for (const Recipient& r : Recipients())
        if (LogOnce(*tNMkRskrv, QStringLiteral("NMKRSKRV"), aar, jrnlnr, r.Code))
            ++written;
    return written;
}

void TdmRundskriv::LogMailRecipient(const QString& documentPath, const QString& code)
{
    QString aar, jrnlnr;
    if (CircularLetters::JournalKeyOfDocument(documentPath, aar, jrnlnr))
        LogOnce(*tNMkRskrvMail, QStringLiteral("NMKRSKRVMAIL"), aar, jrnlnr, code);
}
