#include "zvdmEdtKontaktpers.h"

#include "core/FieldText.h"

#include "db/Errors.h"
#include "db/TableDataSet.h"
#include "sys/Dialogs.h"

TdmEdtKontaktpers::TdmEdtKontaktpers(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmEdtKontaktpers"));
    tNmk54 = AddTable(QStringLiteral("tNmk54"), QStringLiteral("NMK54.DBF"), QStringLiteral("NMK54"));
    tNmk54->setHandler(zv::db::DataSetEvent::BeforePost, [this](zv::db::DataSet&) { BeforePost(); });
    tAdr = AddTable(QStringLiteral("tAdr"), QStringLiteral("NMKADR.DBF"), QStringLiteral("NMKADR"), kTagNotOpened);
    tMhv = AddTable(QStringLiteral("tMhv"), QStringLiteral("NMKMHV.DBF"), QStringLiteral("NMKMHV"), kTagNotOpened);
}

// Two contacts of one addressee never share initials: rows that name the
// initials would not know which of them they mean.
void TdmEdtKontaktpers::BeforePost()
{
    if (!KeyTaken(*tNmk54, QStringLiteral("NMK54")))
        return;
    zv::sys::Dialogs::current().warning(QStringLiteral("Adressaten har allerede en kontaktperson med disse initialene."),
                                        QStringLiteral("Kontaktperson"));
    throw zv::db::Abort();
}

// A series names its contact by the initials under its customer, or under
// its addressee when it has no customer of its own. Both are counted under
// either: a contact is kept rather than a series left naming nobody. The
// addressee names its manager and deputy, an archive card its attention
// person, each by the initials under the addressee.
QStringList TdmEdtKontaktpers::ContactReferences()
{
    return {QStringLiteral("NMKJR;NMKJR3;REKV;ATTENTION==&INITIAL"),
            QStringLiteral("NMKJR;NMKJR2;REKV;ATTENTION==&INITIAL"),
            QStringLiteral("NMKADR;NMKADR;REKV;STYRER==&INITIAL"),
            QStringLiteral("NMKADR;NMKADR;REKV;STEDFORT==&INITIAL"),
            QStringLiteral("NMK01;NMK012;REKV;ATTN==&INITIAL")};
}

void TdmEdtKontaktpers::DataModuleCreate()
{
    TdmStandard::DataModuleCreate();
    Relations << ContactReferences();
}

void TdmEdtKontaktpers::TableBeforeDelete(zv::db::TableDataSet& table)
{
    TdmStandard::TableBeforeDelete(table);
    if (&table != tNmk54 || !InspectionSiteNames(table))
        return;
    zv::sys::Dialogs::current().message(
        QStringLiteral("Du kan ikke slette denne posten fordi den refererer til data i NMKMHV.DBF!"));
    throw zv::db::Abort();
}

bool TdmEdtKontaktpers::InspectionSiteNames(const zv::db::TableDataSet& contact)
{
    const QString initials = Text(contact, "INITIAL").trimmed();
    if (initials.isEmpty())
        return false;
    try {
        for (zv::db::TableDataSet* t : {tAdr, tMhv}) {
            if (t->active())
                t->refresh();
            else
                t->open();
        }
        if (!tAdr->findKey(Text(contact, "REKV"), true))
            return false;
        const QString virid = Text(*tAdr, "VIRID");
        if (virid.trimmed().isEmpty())
            return false;
        bool named = false;
        tMhv->setScope(virid, virid);
        for (tMhv->first(); !named && !tMhv->eof(); tMhv->next())
            named = Text(*tMhv, "KONTAKT").trimmed().compare(initials, Qt::CaseInsensitive) == 0;
        tMhv->clearScope();
        return named;
    } catch (const std::exception& e) {
        zv::sys::Dialogs::current().message(QStringLiteral("Feil i RI-sjekk\r") + QString::fromUtf8(e.what()));
        return true;
    }
}
