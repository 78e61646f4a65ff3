#include "zvdmEdtAdrMain.h"

#include "AdrActiveRule.h"
#include "AdrCategories.h"
#include "AdrCode.h"
#include "AdrReferences.h"

#include "core/FieldText.h"
#include "core/uGlobals.h"
#include "core/uSecClass.h"
#include "core/uTraceList.h"
#include "core/zvUp.h"

#include "sys/Clock.h"
#include "sys/Dialogs.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::DataSetState;
using zv::db::TableDataSet;
using zv::sys::Dialogs;

namespace {

const QString kSaveFailed = QStringLiteral("Kunne ikke lagre posten!");

bool UserMay(TKind kind, uint8_t bits)
{
    return SecClass && SecClass->Has(kind, bits);
}

// Restores a scratch table's order and scope when a look-up ends.
class TSeekGuard {
public:
    explicit TSeekGuard(TableDataSet& t, const QString& order) : t_(t), order_(t.indexName())
    {
        t_.refresh();
        if (order_.compare(order, Qt::CaseInsensitive) != 0) t_.setIndexName(order);
    }
    ~TSeekGuard()
    {
        try {
            if (t_.hasScope()) t_.clearScope();
            if (t_.indexName() != order_) t_.setIndexName(order_);
        } catch (const std::exception& e) {
            TraceFailure(QStringLiteral("Rekkefølge i ") + t_.name(), e);
        }
    }

private:
    TableDataSet& t_;
    QString order_;
};

} // namespace

TDmEdtAdrMain::TDmEdtAdrMain(QObject* owner) : TdmSemaphor(owner)
{
    setObjectName(QStringLiteral("dmEdtAdrMain"));
    tNMkadr = AddTable(QStringLiteral("tNMkadr"), QStringLiteral("NMKADR.DBF"), QStringLiteral("NMKADR"));
    tNMK56 = AddTable(QStringLiteral("tNMK56"), QStringLiteral("NMK56.DBF"), QStringLiteral("NMK56"));
    tNmk12 = AddTable(QStringLiteral("tNmk12"), QStringLiteral("NMK12.DBF"), QStringLiteral("NMK12"));
    tNmkMhv = AddTable(QStringLiteral("tNmkMhv"), QStringLiteral("NMKMHV.DBF"), QStringLiteral("NMKMHV"));
    tAdrSeek_ = AddTable(QStringLiteral("tAdrSeek"), QStringLiteral("NMKADR.DBF"), QStringLiteral("NMKADR"));

    tNMkadr->setHandler(DataSetEvent::AfterInsert, [this](DataSet&) { AdrAfterInsert(); });
    tNMkadr->setHandler(DataSetEvent::BeforePost, [this](DataSet&) { AdrBeforePost(); });
    tNMkadr->setHandler(DataSetEvent::AfterPost, [this](DataSet&) { AdrAfterPost(); });
    tNMkadr->setHandler(DataSetEvent::AfterScroll, [this](DataSet&) { AdrAfterScroll(); });
    tNmkMhv->setHandler(DataSetEvent::BeforePost, [this](DataSet& mhv) {
        mhv.field(QStringLiteral("VIRID")).setValue(Text(*tNMkadr, "VIRID"));
    });
    tNMK56->setHandler(DataSetEvent::BeforeDelete, [](DataSet&) {
        if (!Dialogs::current().yesNo(QStringLiteral("Er du sikker at du vil slette alle opplysningene til vannverket?"),
                                      QStringLiteral("Slette vannverk...")))
            throw zv::db::Abort();
    });
}

void TDmEdtAdrMain::DataModuleCreate()
{
    TdmSemaphor::DataModuleCreate();
    Relations << AdrReferences();
    KeyReferences << AdrKeyReferences();
    AdrAfterScroll();
}

// ---------------------------------------------------------------- events

void TDmEdtAdrMain::AdrAfterInsert()
{
    tNMkadr->field(QStringLiteral("AKTIV")).setValue(QStringLiteral("J"));
    const QString kategorier = NewAddresseeCategories(UserMay(akMhv, rtCreate));
    tNMkadr->field(QStringLiteral("KATEGORIER")).setValue(kategorier);
    // The type of business goes with the boxes the window shows ticked, so a
    // new addressee saved as it stands is the inspection site it looks like.
    tNMkadr->field(QStringLiteral("INSPSTED")).setValue(InspStedFor(ReadCategories(kategorier)));
}

void TDmEdtAdrMain::AdrBeforePost()
{
    // The name is checked first, so a refused save never holds the semaphore.
    const TActiveState before{Text(*tNMkadr, "NAVN"), Text(*tNMkadr, "AKTIV")};
    if (before.Navn.trimmed().isEmpty()) {
        Dialogs::current().message(QStringLiteral("Du har blank navn??"));
        throw zv::db::Abort();
    }
    if (tNMkadr->state() == DataSetState::Insert) AssignVirid();
    const TActiveState after = ActiveRuleAtSave(before);
    if (after.Navn != before.Navn) tNMkadr->field(QStringLiteral("NAVN")).setValue(after.Navn);
    if (after.Aktiv != before.Aktiv) tNMkadr->field(QStringLiteral("AKTIV")).setValue(after.Aktiv);
}

// The semaphore taken here stays held until the record is written or its
// insert cancelled (NextKey holds it for the post).
void TDmEdtAdrMain::AssignVirid()
{
    const TSemaphoreHold hold(*this);
    if (!hold.Taken()) throw zv::db::Abort();
    try {
        QString key;
        NextKey(*tNMkadr, QStringLiteral("VIRID"), key, true, QStringLiteral("VIRID"));
        tNMkadr->field(QStringLiteral("VIRID")).setValue(key);
    } catch (const zv::db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("VIRID til ny adressat"), e);
        Dialogs::current().message(QStringLiteral("Kunne ikke lagre posten !"));
        throw zv::db::Abort();
    }
}

void TDmEdtAdrMain::AdrAfterPost()
{
    PostPendingWaterWorks();
    if (endingActivity_) OfferEndOfActivity();
}

void TDmEdtAdrMain::AdrAfterScroll()
{
    // The water works of the addressee: the NMK56 record of its VANNVERK.
    if (!tNMK56->active() || tNMK56->editing()) return;
    const QString vannverk = tNMkadr->active() && !tNMkadr->isEmpty() ? Text(*tNMkadr, "VANNVERK") : QString();
    // The window goes again to the record it shows in the same turn: the
    // water works were just read.
    ScopeOnceATurn(scopedWaterWorks_, *tNMK56, vannverk, [this, &vannverk] {
        // Without a water works no record is shown: a lower bound above the upper one.
        if (vannverk.trimmed().isEmpty()) tNMK56->setScope(QStringLiteral("1"), QStringLiteral("0"));
        else tNMK56->setScope(vannverk, vannverk);
    });
}

void TDmEdtAdrMain::PostPendingWaterWorks()
{
    if (!tNMK56->editing()) return;
    try {
        tNMK56->post();
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Vannverk til ") + Text(*tNMkadr, "REKV"), e);
        Dialogs::current().message(kSaveFailed);
    }
}

// ---------------------------------------------------------------- end of activity

void TDmEdtAdrMain::OfferEndOfActivity()
{
    endingActivity_ = false;
    const QString kategorier = Text(*tNMkadr, "KATEGORIER").trimmed();
    if (kategorier.size() <= 3 || !CategoryFlagOn(kategorier, 1)) return;
    if (!Dialogs::current().yesNo(
            QStringLiteral("Adressaten er ikke lenger \"Aktiv\",\rvil du endre STATUS til OPPHØRT ?"),
            QStringLiteral("Oppdater status ?")))
        return;
    WriteEndedStatus();
}

// The addressee's status fields are a copy of its newest status record, so
// they are set only once that record is written, and all three together.
void TDmEdtAdrMain::WriteEndedStatus()
{
    const QDate today = zv::sys::Clock::current().today();
    try {
        tNmk12->append();
        tNmk12->field(QStringLiteral("REKV")).setValue(Text(*tNMkadr, "REKV"));
        tNmk12->field(QStringLiteral("STATUS")).setValue(QStringLiteral("O"));
        tNmk12->field(QStringLiteral("SISTE")).setValue(QStringLiteral("J"));
        tNmk12->field(QStringLiteral("DATO")).setValue(today);
        tNmk12->field(QStringLiteral("SAKSBEH")).setValue(SecClass ? SecClass->UserCode : QString());
        tNmk12->post();
    } catch (const std::exception& e) {
        if (tNmk12->editing()) tNmk12->cancel();
        TraceFailure(QStringLiteral("Status til ") + Text(*tNMkadr, "REKV"), e);
        Dialogs::current().message(QStringLiteral("Kunne ikke oppdatere Status!"));
        return;
    }
    try {
        tNMkadr->edit();
        tNMkadr->field(QStringLiteral("STATUS")).setValue(QStringLiteral("O"));
        tNMkadr->field(QStringLiteral("STATUSDATO")).setValue(today);
        tNMkadr->field(QStringLiteral("GODKJTIL")).setValue(QVariant());
        tNMkadr->post();
    } catch (const std::exception& e) {
        if (tNMkadr->editing()) tNMkadr->cancel();
        TraceFailure(QStringLiteral("STATUS Opphørt på ") + Text(*tNMkadr, "REKV"), e);
    }
}

// ---------------------------------------------------------------- look-ups

std::optional<QString> TDmEdtAdrMain::LastCodeWithPrefix(const QString& prefix)
{
    TSeekGuard guard(*tAdrSeek_, QStringLiteral("NMKADR"));
    tAdrSeek_->setScope(prefix, prefix);
    tAdrSeek_->last();
    if (tAdrSeek_->isEmpty()) return std::nullopt;
    return Text(*tAdrSeek_, "REKV");
}

std::optional<QString> TDmEdtAdrMain::OtherAddresseeNamed(const QString& navn, const QString& ownRekv)
{
    if (navn.trimmed().isEmpty()) return std::nullopt;
    TSeekGuard guard(*tAdrSeek_, QStringLiteral("NMKADR2"));
    const std::string folded = UpperOem(PadRight(navn, 30));
    const QString key = folded.empty() ? PadRight(navn, 30).toUpper() : zv::db::decodeText(folded, tAdrSeek_->codePage());
    tAdrSeek_->setScope(key, key);
    for (tAdrSeek_->first(); !tAdrSeek_->eof(); tAdrSeek_->next()) {
        const QString rekv = Text(*tAdrSeek_, "REKV");
        if (rekv.trimmed() != ownRekv.trimmed()) return rekv;
    }
    return std::nullopt;
}

bool TDmEdtAdrMain::RekvExists(const QString& rekv)
{
    TSeekGuard guard(*tAdrSeek_, QStringLiteral("NMKADR"));
    return tAdrSeek_->findKey(NormalisedRekv(rekv), true);
}

bool TDmEdtAdrMain::HasAttachedAddressees(const QString& rekv)
{
    if (rekv.trimmed().isEmpty()) return false;
    // The window asks again for each of the record's events in one turn.
    const QString key = NormalisedRekv(rekv);
    return !attached_.Of(key, [this, &key] {
                         TSeekGuard guard(*tAdrSeek_, QStringLiteral("NMKADR5"));
                         return tAdrSeek_->findKey(key, false) ? QStringList{key} : QStringList{};
                     })
                .isEmpty();
}

void TDmEdtAdrMain::FindOrAppendMhv()
{
    if (tNmkMhv->editing()) tNmkMhv->cancel();
    const QString virid = Text(*tNMkadr, "VIRID");
    tNmkMhv->refresh();
    if (!virid.trimmed().isEmpty() && tNmkMhv->findKey(virid, true)) return;
    tNmkMhv->append();
}
