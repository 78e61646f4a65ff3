/*
 * Guards contact persons. A taken key gets a message about shared initials. A delete is refused
 * while the addressee's inspection site names the contact's initials, or when that site cannot be
 * read.
 */
#include "zvdmEdtKontaktpers.h"

#include "core/FieldText.h"
#include "core/TableRules.h"

#include "db/Errors.h"
#include "db/TableDataSet.h"
#include "sys/Dialogs.h"

TdmEdtKontaktpers::TdmEdtKontaktpers(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmEdtKontaktpers"));
    tNmk54 = AddTable(QStringLiteral("tNmk54"), QStringLiteral("NMK54.DBF"), QStringLiteral("NMK54"));
    tAdr = AddTable(QStringLiteral("tAdr"), QStringLiteral("NMKADR.DBF"), QStringLiteral("NMKADR"), kTagNotOpened);
    tMhv = AddTable(QStringLiteral("tMhv"), QStringLiteral("NMKMHV.DBF"), QStringLiteral("NMKMHV"), kTagNotOpened);
}

std::pair<QString, QString> TdmEdtKontaktpers::TakenKeyMessage(const zv::db::TableDataSet&, const QString&)
{
    return {QStringLiteral("Adressaten har allerede en kontaktperson med disse initialene."),
            QStringLiteral("Kontaktperson")};
}

void TdmEdtKontaktpers::TableBeforeDelete(zv::db::TableDataSet& table)
{
    // The base checks run first; the site check applies only to the contact table.
    TdmStandard::TableBeforeDelete(table);
    if (&table != tNmk54 || !InspectionSiteNames(table))
        return;
    zv::sys::Dialogs::current().message(RelatedDataText(QStringLiteral("NMKMHV.DBF")));
    throw zv::db::Abort();
}

bool TdmEdtKontaktpers::InspectionSiteNames(const zv::db::TableDataSet& contact)
{
    const QString initials = Text(contact, "INITIAL").trimmed();
    if (initials.isEmpty())
        return false;
    try {
        // Open tables are refreshed so that a site changed elsewhere since they were opened is
        // seen.
        for (zv::db::TableDataSet* t : {tAdr, tMhv}) {
            if (t->active())
                t->refresh();
            else
                t->open();
        }
        // No addressee, or one without a VIRID, has no site to name the contact.
        if (!tAdr->findKey(Text(contact, "REKV"), true))
            return false;
        const QString virid = Text(*tAdr, "VIRID");
        if (virid.trimmed().isEmpty())
            return false;
        bool named = false;
        tMhv->setScope(virid, virid);
        // Stops at the first site contact that matches; case is ignored, so abc matches ABC.
        for (tMhv->first(); !named && !tMhv->eof(); tMhv->next())
            named = Text(*tMhv, "KONTAKT").trimmed().compare(initials, Qt::CaseInsensitive) == 0;
        tMhv->clearScope();
        return named;
    } catch (const std::exception& e) {
        zv::sys::Dialogs::current().message(QStringLiteral("Feil i RI-sjekk\r") + QString::fromUtf8(e.what()));
        // Returning true makes TableBeforeDelete refuse the delete after this message.
        return true;
    }
}
