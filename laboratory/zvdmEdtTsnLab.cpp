#include "zvdmEdtTsnLab.h"

#include "LabListFields.h"
#include "LabCodeLookups.h"
#include "SampleKind.h"
#include "zvTsnLabConst.h"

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
using zv::db::TableDataSet;

namespace {

const QString kOwnLab = QStringLiteral("EGEN");

void Set(DataSet& ds, const char* field, const QVariant& value)
{
    ds.field(QString::fromLatin1(field)).setValue(value);
}

// The two-digit journal year of today.
QString JournalYearToday()
{
    return QString::number(zv::sys::Clock::current().today().year() % 100).rightJustified(2, QLatin1Char('0'));
}

} // namespace

TdmEdtTsnLab::TdmEdtTsnLab(QObject* owner) : TdmSemaphor(owner)
{
    setObjectName(QStringLiteral("dmEdtTsnLab"));
    tNmk24 = AddTable(QStringLiteral("tNmk24"), QStringLiteral("NMK24.DBF"), QStringLiteral("NMK24"));
    tNMk2411 = AddTable(QStringLiteral("tNMk2411"), QStringLiteral("NMK241.DBF"), QStringLiteral("NMK2411"));
    tTemp = AddTable(QStringLiteral("tTemp"), QStringLiteral("NMK241.DBF"), QStringLiteral("NMK2411"));
    tAnalyser = AddTable(QStringLiteral("tAnalyser"), QStringLiteral("NMK50.DBF"), QStringLiteral("TABID"));
    tMaterialer = AddTable(QStringLiteral("tMaterialer"), QStringLiteral("NMK50.DBF"), QStringLiteral("TABID"));
    tKoder = AddTable(QStringLiteral("tKoder"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    tNmkk50 = AddTable(QStringLiteral("tNmkk50"), QStringLiteral("NMKK50.DBF"), QStringLiteral("NMKK502"));
    tNMkk51 = AddTable(QStringLiteral("tNMkk51"), QStringLiteral("NMKK51.DBF"), QStringLiteral("NMKK510"));
    tNmkMht = AddTable(QStringLiteral("tNmkMht"), QStringLiteral("NMKMHT.DBF"), QStringLiteral("NMKMHT"));
    tNMkImp = AddTable(QStringLiteral("tNMkImp"), QStringLiteral("NMKIMP.DBF"), QStringLiteral("NMKIMP"));
    tUpdate = AddTable(QStringLiteral("tUpdate"), QStringLiteral("NMK24.DBF"), QStringLiteral("NMK243"));

    tNmk24->setHandler(DataSetEvent::AfterOpen,
                       [this](DataSet& ds) { tNmk24AfterOpen(static_cast<TableDataSet&>(ds)); });
    tNmk24->setHandler(DataSetEvent::AfterInsert, [this](DataSet& ds) { tNmk24AfterInsert(ds); });
    tNmk24->setHandler(DataSetEvent::BeforePost, [this](DataSet& ds) { tNmk24BeforePost(ds); });
    tNmk24->setHandler(DataSetEvent::AfterPost, [this](DataSet& ds) { tNmk24AfterPost(ds); });
}

void TdmEdtTsnLab::DataModuleCreate()
{
    // The samples open already showing the module's kind only.
    if (const int kind = Kind(); KindRestricts(kind))
        tNmk24->setQuery(KindQuery(kind));
    TdmSemaphor::DataModuleCreate();
    Relations << ReferencesTo(QStringLiteral("NMK24")) << ModuleReferences(QStringLiteral("EdtTsnLab"));
    SampleCounter = 1;
    LastJrnlNr.clear();
}

int TdmEdtTsnLab::Kind() const
{
    return SampleKindOf(parent());
}

QString TdmEdtTsnLab::JournalNumberText(const QString& aar, const QString& jrnlnr, const QString& pronr)
{
    return aar + QLatin1Char('/') + jrnlnr + QLatin1Char('-') + pronr;
}

// ---------------------------------------------------------------- kind

void TdmEdtTsnLab::tNmk24AfterOpen(TableDataSet& table)
{
    TableAfterOpen(table);
    const int kind = Kind();
    if (KindRestricts(kind) && table.query() != KindQuery(kind))
        table.setQuery(KindQuery(kind));
}

void TdmEdtTsnLab::tNmk24AfterInsert(DataSet& sample)
{
    const int kind = Kind();
    if (!KindRestricts(kind))
        return;
    Set(sample, "TYPE", QString::number(kind));
    if (kind == skMhv)
        StampFromInspection(sample);
    else if (kind == skImport)
        StampFromImport(sample);
}

// A sample taken at an inspection is the inspected addressee's, taken on the
// inspection's date, by its case officer.
void TdmEdtTsnLab::StampFromInspection(DataSet& sample)
{
    const QString linkid = FieldText(sample, "LINKID");
    if (linkid.trimmed().isEmpty() || !tNmkMht->findKey(RightPos(linkid, 7), true))
        return;
    Set(sample, "VIRID", FieldText(*tNmkMht, "VIRID"));
    sample.field(QStringLiteral("TATTUT")).setValue(tNmkMht->field(QStringLiteral("TSNDATO")).value());
    const QString saksbeh = UserTabId(*tKoder, FieldText(*tNmkMht, "SAKSBEH"));
    if (!saksbeh.isEmpty())
        Set(sample, "SAKSBEH", saksbeh);
}

void TdmEdtTsnLab::StampFromImport(DataSet& sample)
{
    const QString linkid = FieldText(sample, "LINKID");
    if (linkid.trimmed().isEmpty() || !tNMkImp->findKey(RightPos(linkid, 7), true))
        return;
    Set(sample, "VIRID", FieldText(*tNMkImp, "VIRID"));
}

// ---------------------------------------------------------------- store

void TdmEdtTsnLab::tNmk24BeforePost(DataSet& sample)
{
    SetLockedStatus(sample);
    if (sample.state() == DataSetState::Insert)
        NumberNewSample(sample);
}

// A sample the user stored by hand is no longer the import's to overwrite:
// from the record window always, from the list only in speed edit.
void TdmEdtTsnLab::SetLockedStatus(DataSet& sample)
{
    const bool listModule = sample.tag() == kListTableTag;
    if (listModule && !(OwnerSpeedEditing && OwnerSpeedEditing()))
        return;
    try {
        Set(sample, "STATUS", QStringLiteral("3"));
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("TdmEdtTsnLab.STATUS"), e);
    }
}

void TdmEdtTsnLab::NumberNewSample(DataSet& sample)
{
    // The question comes before the semaphore is taken: other workstations
    // never wait for this user's answer.
    const bool sameAddressee = !LastJrnlNr.isEmpty() && FieldText(sample, "VIRID") == LastVirid;
    const bool joinSeries =
        sameAddressee
        && zv::sys::Dialogs::current().yesNo(QStringLiteral("Er dette en ny prøve i samme prøveserie?"),
                                             QStringLiteral("Prøveregistrering"));
    if (!LockSemaphore(true))
        throw zv::db::Abort();
    try {
        QString prvid;
        NextKey(*tNmk24, QStringLiteral("PRVID"), prvid, true, QStringLiteral("NMK24"));
        const QString yy = JournalYearToday();
        QString jrnlnr;
        NextKeyInScope(*tNmk24, QStringLiteral("JRNLNR"), jrnlnr, true, QStringLiteral("NMK244"), kOwnLab + yy);
        Set(sample, "PRVID", prvid);
        Set(sample, "LABID", kOwnLab);
        Set(sample, "AAR", yy);
        Set(sample, "JRNLNR", jrnlnr);
        Set(sample, "PRONR", RightPos(QStringLiteral("1"), 3));
        for (const TAssessmentField& v : kAssessmentFields)
            Set(sample, v.Field, QString::fromLatin1(kNotAssessed));
        if (joinSeries) {
            // The sample joins the series of the one before: its year too,
            // so a series begun last year stays one series.
            Set(sample, "AAR", pendingAar_ = LastAar);
            Set(sample, "JRNLNR", RightPos(LastJrnlNr, 4));
            Set(sample, "PRONR", RightPos(QString::number(SampleCounter + 1), 3));
            pendingCounter_ = SampleCounter + 1;
            pendingJrnlNr_ = LastJrnlNr;
        } else {
            pendingAar_ = yy;
            pendingCounter_ = 1;
            pendingJrnlNr_ = jrnlnr;
        }
        pendingSeries_ = true;
    } catch (...) {
        LockSemaphore(false);
        throw;
    }
    // The keys keep the semaphore until the sample is written.
    LockSemaphore(false);
}

void TdmEdtTsnLab::tNmk24AfterPost(DataSet& sample)
{
    LastVirid = FieldText(sample, "VIRID");
    if (pendingSeries_) {
        LastAar = pendingAar_;
        LastJrnlNr = pendingJrnlNr_;
        SampleCounter = pendingCounter_;
        pendingSeries_ = false;
    }
}

// ---------------------------------------------------------------- delete

// The module's relation is that of a sample to its analyses: only a sample
// is checked before it goes.
void TdmEdtTsnLab::TableBeforeDelete(TableDataSet& table)
{
    if (&table != tNmk24 || !HasRelatedData(table))
        return;
    if (!zv::sys::Dialogs::current().yesNo(
            QStringLiteral("Alle analysene må slettes før du kan slette prøven. Vil du slette analysene?"),
            QStringLiteral("Slette"), zv::sys::DialogButton::No))
        throw zv::db::Abort();
    if (!DeleteAnalysesOf(FieldText(table, "PRVID")))
        throw zv::db::Abort();
}

// Deletes every analysis of a sample. An analysis another workstation holds
// stops the deletion: the sample stays, with the analyses not yet deleted.
bool TdmEdtTsnLab::DeleteAnalysesOf(const QString& prvid)
{
    try {
        tNMk2411->refresh();
        while (tNMk2411->findKey(RightPos(prvid, 7), false))
            tNMk2411->deleteRecord();
        return true;
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("TdmEdtTsnLab.DeleteAnalyses"), e);
        zv::sys::Dialogs::current().error(QStringLiteral("Analysene ble ikke slettet, og prøven er ikke slettet:\r")
                                          + QString::fromUtf8(e.what()));
        return false;
    }
}

// ---------------------------------------------------------------- texts

void TdmEdtTsnLab::KindText(QString& Text)
{
    Text.clear();
    if (tNmk24->active() && !tNmk24->isEmpty())
        Text = SampleKindText(FieldText(*tNmk24, "TYPE"));
}

void TdmEdtTsnLab::CustomerOfKind(int Kind, QString& Id)
{
    Id = QStringLiteral(" ");
    const QString setting = CustomerSettingOfKind(Kind);
    if (setting.isEmpty() || !dmLookup)
        return;
    const QString rekv = PadRight(dmLookup->CodeText(QStringLiteral("*"), setting), 6);
    QString virid;
    dmLookup->ConvertAdrKey(rekv, false, virid, true);
    Id = virid.isEmpty() ? QStringLiteral(" ") : virid;
}

void TdmEdtTsnLab::LabOriginText(QString& Text)
{
    Text.clear();
    if (!tNmk24->active() || tNmk24->isEmpty())
        return;
    const QString orgVirid = FieldText(*tNmk24, "ORG_VIRID");
    if (orgVirid.trimmed().isEmpty() || !tNMkk51->active() || !tNmkk50->active())
        return;
    const QString labid = PadRight(FieldText(*tNmk24, "LABID"), 4);
    if (tNMkk51->findKey(labid + PadRight(orgVirid, 7), true)) {
        const DataSet& a = *tNMkk51;
        Text = QStringLiteral("Adressat på lab: \r") + FieldText(a, "NAVN").trimmed() + QLatin1Char(' ')
               + FieldText(a, "NAVN2").trimmed() + QLatin1Char('\r') + FieldText(a, "ADRESSE") + QLatin1Char('\r')
               + FieldText(a, "POSTNR") + QStringLiteral("\r\r");
    }
    const QString order = tNmkk50->indexName();
    tNmkk50->setIndexName(QStringLiteral("NMKK50"));
    if (tNmkk50->findKey(labid + PadRight(FieldText(*tNmk24, "ORG_MATID"), 7), true))
        Text += QStringLiteral("Materiale på lab: \r") + FieldText(*tNmkk50, "KODE") + QLatin1Char(' ')
                + FieldText(*tNmkk50, "TEKST");
    tNmkk50->setIndexName(order);
}

// ---------------------------------------------------------------- several samples

TSampleAssessment TSampleAssessment::Of(const DataSet& sample)
{
    TSampleAssessment a;
    for (size_t i = 0; i < kAssessmentFields.size(); ++i)
        a.V[i] = FieldText(sample, kAssessmentFields[i].Field);
    a.Vedtak = FieldText(sample, "VEDTAK");
    a.Vurdav = FieldText(sample, "VURDAV");
    a.Linkid = FieldText(sample, "LINKID");
    a.Gjelder = FieldText(sample, "GJELDER");
    a.Type = FieldText(sample, "TYPE");
    return a;
}

void TSampleAssessment::ApplyTo(DataSet& sample, const QDate& today, bool lockStatus) const
{
    for (size_t i = 0; i < kAssessmentFields.size(); ++i)
        Set(sample, kAssessmentFields[i].Field, V[i]);
    Set(sample, "VEDTAK", Vedtak);
    Set(sample, "VURDAV", Vurdav);
    sample.field(QStringLiteral("LEST")).setValue(today);
    Set(sample, "LINKID", Linkid);
    Set(sample, "GJELDER", Gjelder);
    Set(sample, "TYPE", Type);
    if (lockStatus)
        Set(sample, "STATUS", QStringLiteral("3"));
}

QString SkippedSamplesText(const TSampleChange& change)
{
    if (change.Skipped.isEmpty())
        return {};
    return QStringLiteral("Disse prøvene ble ikke endret fordi en annen bruker holder dem:\r")
           + change.Skipped.join(QStringLiteral(", "));
}

TSampleChange TdmEdtTsnLab::ChangeSamples(const QList<uint32_t>& recnos,
                                          const std::function<void(DataSet&)>& change)
{
    TSampleChange result;
    tUpdate->refresh();
    for (const uint32_t recno : recnos) {
        tUpdate->gotoRecNo(recno);
        const QString journal = JournalNumberText(FieldText(*tUpdate, "AAR"), PadRight(FieldText(*tUpdate, "JRNLNR"), 4),
                                                  PadRight(FieldText(*tUpdate, "PRONR"), 3));
        try {
            tUpdate->edit();
        } catch (const zv::db::LockError&) {
            result.Skipped << journal;
            continue;
        }
        try {
            change(*tUpdate);
            tUpdate->post();
            ++result.Changed;
        } catch (...) {
            if (tUpdate->editing())
                tUpdate->cancel();
            throw;
        }
    }
    if (tNmk24->active())
        tNmk24->refresh();
    return result;
}

QList<uint32_t> TdmEdtTsnLab::SeriesRecords(const QString& series)
{
    QList<uint32_t> recnos;
    tUpdate->refresh();
    tUpdate->setScope(series, series);
    for (tUpdate->first(); !tUpdate->eof(); tUpdate->next())
        recnos << tUpdate->recNo();
    tUpdate->clearScope();
    return recnos;
}

TSampleChange TdmEdtTsnLab::CopyAssessmentToSeries(const QString& series, const TSampleAssessment& a,
                                                   bool lockStatus)
{
    const QDate today = zv::sys::Clock::current().today();
    TSampleChange result;
    for (const uint32_t recno : SeriesRecords(series)) {
        const TSampleChange one =
            ChangeSamples({recno}, [&](DataSet& sample) { a.ApplyTo(sample, today, lockStatus); });
        result.Changed += one.Changed;
        result.Skipped << one.Skipped;
        if (!one.Skipped.isEmpty())
            zv::sys::Dialogs::current().message(QStringLiteral("Kunne ikke låse posten i NMK24!"));
    }
    return result;
}

// ---------------------------------------------------------------- copies

int TdmEdtTsnLab::CopyAnalyses(const QString& fromPrvid, const QString& toPrvid)
{
    const QString from = RightPos(fromPrvid, 7);
    QStringList analyses;
    tNMk2411->refresh();
    tNMk2411->setScope(from, from);
    for (tNMk2411->first(); !tNMk2411->eof(); tNMk2411->next())
        analyses << FieldText(*tNMk2411, "ANALYSE");
    tNMk2411->clearScope();
    int made = 0;
    for (const QString& analyse : analyses) {
        try {
            tTemp->append();
            tTemp->field(QStringLiteral("PRVID")).setValue(RightPos(toPrvid, 7));
            tTemp->field(QStringLiteral("ANALYSE")).setValue(analyse);
            if (!LockSemaphore(true))
                throw zv::db::Abort();
            try {
                QString usid, plass;
                NextKey(*tTemp, QStringLiteral("USID"), usid, true, QStringLiteral("NMK2410"));
                NextKeyInScope(*tTemp, QStringLiteral("PLASS"), plass, true, QStringLiteral("NMK2412"),
                               RightPos(toPrvid, 7));
                tTemp->field(QStringLiteral("USID")).setValue(usid);
                tTemp->field(QStringLiteral("PLASS")).setValue(plass);
            } catch (...) {
                LockSemaphore(false);
                throw;
            }
            LockSemaphore(false);
            tTemp->post();
            ++made;
        } catch (const std::exception& e) {
            if (tTemp->editing())
                tTemp->cancel();
            TraceFailure(QStringLiteral("TdmEdtTsnLab.CopyAnalyses"), e);
            zv::sys::Dialogs::current().message(QStringLiteral("Kunne ikke låse posten i NMK241"));
        }
    }
    return made;
}
