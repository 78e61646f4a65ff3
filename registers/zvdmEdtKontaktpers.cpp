#include "zvdmEdtKontaktpers.h"

#include "db/Errors.h"
#include "db/TableDataSet.h"
#include "sys/Dialogs.h"

TdmEdtKontaktpers::TdmEdtKontaktpers(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmEdtKontaktpers"));
    tNmk54 = AddTable(QStringLiteral("tNmk54"), QStringLiteral("NMK54.DBF"), QStringLiteral("NMK54"));
    tNmk54->setHandler(zv::db::DataSetEvent::BeforePost, [this](zv::db::DataSet&) { BeforePost(); });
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
