#include "zvdmEdtArkiv.h"

#include "core/FieldText.h"
#include "core/JournalNumberRule.h"
#include "core/TableRules.h"
#include "core/uGlobals.h"
#include "core/uTraceList.h"
#include "core/zvDmLookup.h"

#include "db/TableDataSet.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::DataSetState;
using zv::db::FieldType;
using zv::db::TableDataSet;

TdmEdtArkiv::TdmEdtArkiv(QObject* owner) : TdmSemaphor(owner)
{
    setObjectName(QStringLiteral("dmEdtArkiv"));
    tNmk01 = AddTable(QStringLiteral("tNmk01"), QStringLiteral("NMK01.DBF"), QStringLiteral("NMK011"));
    tNMK55 = AddTable(QStringLiteral("tNMK55"), QStringLiteral("NMK55.DBF"), QStringLiteral("NMK55"));
    tNmksak = AddTable(QStringLiteral("tNmksak"), QStringLiteral("NMKSAK.DBF"), QStringLiteral("NMKSAK"));
    tNmkKopi = AddTable(QStringLiteral("tNmkKopi"), QStringLiteral("NMKKOPI.DBF"), QStringLiteral("NMKKOPI"));
    tNmkVedl = AddTable(QStringLiteral("tNmkVedl"), QStringLiteral("NMKVEDL.DBF"), QStringLiteral("NMKVEDL"));
    tNMkRskrv = AddTable(QStringLiteral("tNMkRskrv"), QStringLiteral("NMKRSKRV.DBF"), QStringLiteral("NMKRSKRV"));
    tNMKRskrvMail = AddTable(QStringLiteral("tNMKRskrvMail"), QStringLiteral("NMKRSKRVMAIL.DBF"),
                             QStringLiteral("NMKRSKRVMAIL"));
    DeclareFields();
}

void TdmEdtArkiv::DeclareFields()
{
    zv::db::Field& heltJnr = tNmk01->addCalculatedField(QStringLiteral("HeltJnr"), FieldType::String, 12);
    heltJnr.setDisplayLabel(QStringLiteral("Jnr"));
    tNmk01->setHandler(DataSetEvent::OnCalcFields, [](DataSet& card) {
        card.field(QStringLiteral("HeltJnr")).setValue(HeltJnrText(Text(card, "JRNLNR"), Text(card, "AAR")));
    });
    tNmk01->setHandler(DataSetEvent::BeforePost, [this](DataSet& card) { tNmk01BeforePost(card); });
    tNmk01->setHandler(DataSetEvent::AfterPost, [this](DataSet& card) { tNmk01AfterPost(card); });
    tNmk01->setHandler(DataSetEvent::AfterEdit, [this](DataSet& card) { caseAtEdit_ = CaseOf(card); });
    tNmk01->setHandler(DataSetEvent::AfterScroll, [this](DataSet&) { FollowCard(); });
    tNMK55->addCalculatedField(QStringLiteral("NAVN"), FieldType::String, 28);
    tNMK55->setHandler(DataSetEvent::OnCalcFields, [this](DataSet& row) { tNMK55CalcFields(row); });
}

void TdmEdtArkiv::DataModuleCreate()
{
    TdmSemaphor::DataModuleCreate();
    Relations << CardRows();
    KeyReferences << CardKeyReferences();
    FollowCard();
}

QStringList TdmEdtArkiv::CardRows()
{
    return ReferencesTo(QStringLiteral("NMK01"));
}

QStringList TdmEdtArkiv::CardKeyReferences()
{
    return {QStringLiteral("NMKMHR;NMKMHR3;AAR+JRNLNR")};
}

void TdmEdtArkiv::TableBeforeDelete(zv::db::TableDataSet& table)
{
    if (&table == tNmk01)
        TdmSemaphor::TableBeforeDelete(table);
}

QString TdmEdtArkiv::HeltJnrText(const QString& jrnlnr, const QString& aar)
{
    return jrnlnr + QLatin1Char('/') + aar;
}

QString TdmEdtArkiv::CaseOf(const DataSet& card) const
{
    return Text(card, "SAKAAR") + Text(card, "SAKNR");
}

// ---------------------------------------------------------------- store

void TdmEdtArkiv::tNmk01BeforePost(DataSet& card)
{
    CopyVirid(card);
    if (card.state() == DataSetState::Insert) {
        auto& table = static_cast<TableDataSet&>(card);
        if (!AssignJournalNumber(*this, table, GreetNewYear))
            throw zv::db::Abort();
    }
    NumberWithinCase(card);
}

// The internal id follows the addressee code on every store. A card is
// stored also when the addressee register cannot be read.
void TdmEdtArkiv::CopyVirid(DataSet& card)
{
    try {
        if (!dmLookup || !dmLookup->tNMkadr->active())
            return;
        const QString rekv = PadRight(Text(card, "REKV"), 6);
        if (dmLookup->tNMkadr->findKey(rekv, true))
            card.field(QStringLiteral("VIRID")).setValue(dmLookup->tNMkadr->field(QStringLiteral("VIRID")).asString());
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("TdmEdtArkiv.VIRID"), e);
    }
}

// A card of a case needs a document number of that case: a new card, a card
// put into a case, and a card moved from one case to another, whose number
// belongs to its old case.
void TdmEdtArkiv::NumberWithinCase(DataSet& card)
{
    const QString sak = CaseOf(card);
    if (sak.trimmed().isEmpty())
        return;
    const bool moved = card.state() == DataSetState::Edit && sak != caseAtEdit_;
    if (!Text(card, "DOK").trimmed().isEmpty() && !moved)
        return;
    QString docNo;
    NewDocNo(docNo);
    card.field(QStringLiteral("DOK")).setValue(docNo);
}

void TdmEdtArkiv::NewDocNo(QString& DocNo)
{
    DocNo.clear();
    const QString sak = CaseOf(*tNmk01);
    if (sak.trimmed().isEmpty())
        return;
    if (!LockSemaphore(true))
        throw zv::db::Abort();
    try {
        // A key taken while the card is edited keeps the semaphore until
        // the card is written, so two stores in one case never share a number.
        NextKeyInScope(*tNmk01, QStringLiteral("DOK"), DocNo, true, QStringLiteral("NMK016"), sak);
    } catch (const std::exception& e) {
        LockSemaphore(false);
        TraceFailure(QStringLiteral("TdmEdtArkiv.NewDocNo"), e);
        throw TZvError(QStringLiteral("Kunne ikke tildele nytt DocNo (TdmEdtArkiv.NewDocNo)"));
    }
    LockSemaphore(false);
}

void TdmEdtArkiv::tNmk01AfterPost(DataSet& card)
{
    caseAtEdit_ = CaseOf(card);
    CloseEarlierEntry(card);
    FollowCard();
}

// An answer stored as "Behandlet" closes the post-journal entry it answers.
// An entry of the laboratory journal is no archive card, and one already
// closed keeps its status date.
void TdmEdtArkiv::CloseEarlierEntry(DataSet& card)
{
    const QString tidlAar = Text(card, "TIDLAAR").trimmed();
    const QString tidlNr = Text(card, "TIDLNR").trimmed();
    if (tidlAar.isEmpty() || tidlNr.isEmpty() || Text(card, "ARKTYP") != QLatin1String("P")
        || Text(card, "STATUS") != QLatin1String("B") || !dmLookup)
        return;
    TableDataSet& earlier = *dmLookup->tNMK01Check;
    try {
        earlier.refresh();
        if (!earlier.findKey(JournalYear(PadZero(tidlAar, 2)) + PadZero(tidlNr, 5), true))
            return;
        if (Text(earlier, "STATUS") == QLatin1String("B"))
            return;
        earlier.edit();
        earlier.field(QStringLiteral("STATUS")).setValue(QStringLiteral("B"));
        earlier.field(QStringLiteral("FRIST")).setValue(zv::sys::Clock::current().today());
        earlier.post();
    } catch (const std::exception& e) {
        if (earlier.editing())
            earlier.cancel();
        zv::sys::Dialogs::current().warning(QStringLiteral("Kortet er lagret, men journalpost ") + tidlNr
                                            + QLatin1Char('/') + tidlAar
                                            + QStringLiteral(" som det svarer på, ble ikke satt til Behandlet:\r")
                                            + QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------- details

void TdmEdtArkiv::FollowCard()
{
    if (!tNmk01->active())
        return;
    const QString rekv = PadRight(Text(*tNmk01, "REKV"), 6);
    const QString journal = Text(*tNmk01, "AAR") + Text(*tNmk01, "JRNLNR");
    if (tNMK55->active())
        tNMK55->setScope(rekv, rekv);
    for (TableDataSet* t : {tNMkRskrv, tNMKRskrvMail})
        if (t->active())
            t->setScope(journal, journal);
}

void TdmEdtArkiv::tNMK55CalcFields(DataSet& row)
{
    QString name;
    if (dmLookup)
        AdrName(Text(row, "KOPITIL"), false, name);
    row.field(QStringLiteral("NAVN")).setValue(name);
}
