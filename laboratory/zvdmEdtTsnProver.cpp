/*
 * Imports a laboratory exchange file: it unpacks the file into a temporary folder, reads it, and
 * stores each series' samples with their analyses in NMK24 and NMK241. When the file's laboratory
 * id differs from our IDENT setting, the laboratory's codes and addressees are first tied to ours
 * (NMKK50, NMKK51), and the user is asked wherever no tie or exact match exists. ImportLabData is
 * the entry point. It resets the run's state, clears out old data, reads the settings, then drives
 * unpacking, mapping and the sample import, and always ends in Finish, which saves the report.
 * Many steps depend on the current record of a shared table. SeekCodeTie, SeekAddresseeTie and
 * IsValidOrderNumber position TnmKK50, TnmKK51 and tNmkOrdre, and their callers read fields right
 * after. Any failure goes through Fail, which marks the result as not done.
 */
#include "zvdmEdtTsnProver.h"

#include "LabCodeLookups.h"
#include "LabExchangeZip.h"
#include "LabImportQuestions.h"
#include "LabImportRules.h"

#include "core/FieldText.h"
#include "core/uGlobals.h"
#include "core/uTraceList.h"

#include "db/TableDataSet.h"
#include "labtext/LabCodeFields.h"
#include "labtext/LabResult.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"
#include "sys/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <functional>
#include <map>

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::TableDataSet;
using zv::sys::Dialogs;
using TAnswer = TLabImportQuestions::TAnswer;

namespace {

const QString kImportCaption = QStringLiteral("Import");
const QString kRetryTie = QStringLiteral("Tilordning mislyktes. Prøv igjen!");

void Set(DataSet& ds, const char* field, const QVariant& value)
{
    ds.field(QString::fromLatin1(field)).setValue(value);
}

// A text cut to the width of its field, as the field stores it.
void SetText(DataSet& ds, const char* field, const QString& value)
{
    zv::db::Field& f = ds.field(QString::fromLatin1(field));
    // Only string fields with a size are cut. For example, a 40-character text in a 30-wide string
    // field keeps its first 30 characters; other fields get the value unchanged.
    f.setValue(f.type() == zv::db::FieldType::String && f.size() > 0 ? value.left(f.size()) : value);
}

QString ErrorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// The imported folder of an exchange file's folder, found without regard to
// case; "Imported" when there is none yet.
QString ImportedFolderOf(const QString& fileName)
{
    // absolutePath is the folder that holds the exchange file itself; "Imported" is looked for
    // inside it.
    const QString folder = QFileInfo(fileName).absolutePath();
    const QString found = zv::sys::Folders::findFile(folder, QStringLiteral("Imported"));
    return found.isEmpty() ? QDir(folder).filePath(QStringLiteral("Imported")) : found;
}

QString DateText(const QDate& date)
{
    // An invalid date gives an empty text, so the report shows a blank column rather than a
    // placeholder date.
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

} // namespace

// What is known of the sample being imported while its steps run.
struct TdmEdtTsnProver::TSampleRun {
    // Series and Row are references into exchange_, so a run must not outlive the exchange data;
    // each run lives on ImportSample's stack.
    const TLabSeries& Series;
    const TLabAddressee* LabAdr;
    const TLabSample& Row;
    // Empty until the sample is posted; ImportAnalyses keys every analysis row by it.
    QString Prvid;
    // True when this run appended the sample; TRowKeys then starts its rows at place 1 instead of
    // asking the table.
    bool NewSample = false;
    QString OrderVirid;        // the addressee of a valid order of the series
    // Filled by ImportSample, then ImportAnalyses appends the analyses it stored, before the
    // report takes it.
    TReportSample Report;
};

TdmEdtTsnProver::TdmEdtTsnProver(QObject* owner, TLabImportQuestions& questions)
    : TdmSemaphor(owner), questions_(questions)
{
    setObjectName(QStringLiteral("dmEdtTsnProver"));
    tNMk24 = AddTable(QStringLiteral("tNMk24"), QStringLiteral("NMK24.DBF"), QStringLiteral("NMK244"));
    tNMk241 = AddTable(QStringLiteral("tNMk241"), QStringLiteral("NMK241.DBF"), QStringLiteral("NMK2411"));
    TnmKK50 = AddTable(QStringLiteral("TnmKK50"), QStringLiteral("NMKK50.DBF"), QStringLiteral("NMKK50"));
    TnmKK51 = AddTable(QStringLiteral("TnmKK51"), QStringLiteral("NMKK51.DBF"), QStringLiteral("NMKK510"));
    TnmK50 = AddTable(QStringLiteral("TnmK50"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    tNmkOrdre = AddTable(QStringLiteral("tNmkOrdre"), QStringLiteral("NMKORDRE.DBF"), QStringLiteral("ORDREID"));
    tNmkMht = AddTable(QStringLiteral("tNmkMht"), QStringLiteral("NMKMHT.DBF"), QStringLiteral("NMKMHT"));
    tNMkImp = AddTable(QStringLiteral("tNMkImp"), QStringLiteral("NMKIMP.DBF"), QStringLiteral("NMKIMP"));
    // NMKADR.DBF is opened twice with different indexes, so a lookup by VIRID (tNmkAdr) and a
    // lookup by the addressee code (tNmkAdrRekv, used in ReadSettings) each keep their own cursor.
    tNmkAdr = AddTable(QStringLiteral("tNmkAdr"), QStringLiteral("NMKADR.DBF"), QStringLiteral("VIRID"));
    tNmkAdrRekv = AddTable(QStringLiteral("tNmkAdrRekv"), QStringLiteral("NMKADR.DBF"), QStringLiteral("NMKADR"));
    tNMk24->setHandler(DataSetEvent::BeforePost, [this](DataSet& ds) { tNMk24BeforePost(ds); });
    tNMk241->setHandler(DataSetEvent::BeforePost, [this](DataSet& ds) { tNMk241BeforePost(ds); });
    // AssignTabId runs before each post of a code record, so ImportCodeRecord can read TABID only
    // after its post.
    TnmK50->setHandler(DataSetEvent::BeforePost, [this](DataSet& ds) { AssignTabId(ds); });
}

TdmEdtTsnProver::~TdmEdtTsnProver() = default;

void TdmEdtTsnProver::DataModuleCreate()
{
    TdmSemaphor::DataModuleCreate();
}

QString TdmEdtTsnProver::ReportPath() const
{
    // LocalPath is used only when it names an existing folder; otherwise the report goes to the
    // system temp folder.
    const QString folder = !LocalPath.isEmpty() && QFileInfo(LocalPath).isDir() ? LocalPath : QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("tsnlab.xml"));
}

// ---------------------------------------------------------------- keys

// A new sample and a new analysis row take their ids under the semaphore,
// held until the record is written; a refused semaphore aborts the post.
void TdmEdtTsnProver::tNMk24BeforePost(DataSet& sample)
{
    // Only inserts get a PRVID; an edited sample keeps the one it has.
    if (sample.state() != zv::db::DataSetState::Insert)
        return;
    QString prvid;
    NextKey(*tNMk24, QStringLiteral("PRVID"), prvid, true, QStringLiteral("NMK24"));
    Set(sample, "PRVID", prvid);
}

void TdmEdtTsnProver::tNMk241BeforePost(DataSet& analysis)
{
    // The import numbers a sample's new rows together (TRowKeys).
    if (analysis.state() != zv::db::DataSetState::Insert || !Text(analysis, "USID").trimmed().isEmpty())
        return;
    QString usid, plass;
    NextKey(*tNMk241, QStringLiteral("USID"), usid, true, QStringLiteral("NMK2410"));
    // PLASS is counted within the sample's PRVID, so places restart for each sample.
    NextKeyInScope(*tNMk241, QStringLiteral("PLASS"), plass, true, QStringLiteral("NMK2412"),
                   Text(analysis, "PRVID"));
    Set(analysis, "USID", usid);
    Set(analysis, "PLASS", plass);
}

// ---------------------------------------------------------------- the run

TLabImportResult TdmEdtTsnProver::ImportLabData(const QString& FileName)
{
    // Done starts as true and only Fail turns it false, so a run with no failure counts as done.
    result_ = TLabImportResult{};
    result_.Done = true;
    lockedLeft_ = 0;
    fileName_ = FileName;
    exchange_.reset();
    // The report is dated with today's date and carries the program's version.
    report_ = std::make_unique<TLabImportReport>(zv::sys::Clock::current().today(), GetExeVersion());
    CleanOldData();
    // ReadSettings must run before the laboratory comparison below, which uses ident_, and before
    // ApplyOrder, which uses kindCustomerVirids_.
    ReadSettings();

    // QTemporaryDir removes the folder when this function returns, after Finish has run.
    QTemporaryDir unpacked(QDir(QDir::tempPath()).filePath(QStringLiteral("zorvo-labdata-XXXXXX")));
    if (!unpacked.isValid()) {
        Fail(QStringLiteral("Kunne ikke lage en midlertidig mappe for importfilene."));
    } else if (Unpack(FileName, unpacked.path())) {
        try {
            // exchange_ is set only when reading succeeds; on any earlier failure it stays empty,
            // and the whole import part below is skipped.
            exchange_.emplace(TLabExchange::Read(unpacked.path()));
        } catch (const TZvError& e) {
            Fail(QStringLiteral("Du har importert et datasett som er for gammelt. Avbryter!\r") + e.text());
        }
    }
    if (exchange_) {
        labId_ = exchange_->LabId();
        if (labId_.isEmpty()) {
            Fail(QStringLiteral("Importsettet har ikke definert LabId!\rAvslutter import!"));
        } else {
            // Only a file from another laboratory needs its codes and addressees tied; for our own
            // laboratory the file's ids are used directly.
            ForeignLab = labId_ != ident_;
            if (ForeignLab && !MapCodes())
                Fail(QStringLiteral("Tabeller er ikke korrekt importert!\rAvslutter import!"));
            else if (ForeignLab && !MapAddressees())
                Fail(QStringLiteral("Adressater er ikke korrekt importert!\rAvslutter import!"));
            else
                ImportSamples();
        }
    }
    // Finish runs on every path, so a failed run still saves its report.
    Finish();
    return result_;
}

bool TdmEdtTsnProver::Unpack(const QString& fileName, const QString& folder)
{
    try {
        const TUnpackedExchange files = UnpackExchangeFile(fileName, folder);
        // Files that were not unpacked are only traced; they do not stop the run.
        if (!files.Left.isEmpty())
            Trace(QStringLiteral("Labimport: ikke pakket ut fra ") + fileName + QStringLiteral(": ")
                  + files.Left.join(QStringLiteral(", ")));
        // The check is on the exact upper-case name in Taken; without ZORJR.DBF the file cannot be
        // read and the run fails.
        if (!files.Taken.contains(QStringLiteral("ZORJR.DBF")))
            return Fail(QStringLiteral("Finner ikke zorjr.dbf i importfilen ") + QDir::toNativeSeparators(fileName));
        return true;
    } catch (const TZvError& e) {
        return Fail(e.text());
    }
}

// The run failed: the user is told (unless he stopped it himself), the
// report says so, and the file stays where it is.
bool TdmEdtTsnProver::Fail(const QString& text, bool show)
{
    // show is false where a message already reached the user, or where the user cancelled.
    if (show)
        Dialogs::current().error(text, kImportCaption);
    // Only the first failure becomes result_.Failure, because Done is false from then on; every
    // failure is appended to Failures. Returning false lets callers write `return Fail(...)`.
    if (result_.Done)
        result_.Failure = text;
    result_.Done = false;
    result_.Failures << text;
    report_->AddFailure(text);
    Trace(QStringLiteral("Labimport feilet: ") + text);
    return false;
}

// Something the file holds was not stored: the message page lists it, and
// the run is not done, so the file waits for the next run.
void TdmEdtTsnProver::NotStored(const QString& text)
{
    // The "Ikke lagret;" prefix puts the text on the message page; no dialog is shown.
    report_->AddMessage(QStringLiteral("Ikke lagret;") + text);
    Fail(text, false);
}

void TdmEdtTsnProver::Finish()
{
    questions_.EndProgress();
    QString error;
    // When RunReport is set, it gathers the reports of several runs, and the gathered report is
    // saved in place of this run's alone.
    if (RunReport)
        RunReport->Add(*report_);
    if (!(RunReport ? *RunReport : *report_).Save(ReportPath(), &error))
        Dialogs::current().error(QStringLiteral("Kunne ikke skrive importrapporten ") + ReportPath() + QStringLiteral("\r")
                                 + error);
    // The message page is shown only when this run added messages.
    if (!report_->Messages().isEmpty())
        questions_.ShowMessages(report_->MessageRows());
}

QString TdmEdtTsnProver::Setting(const char* kode)
{
    // Settings are code records whose key is "*" followed by the setting's name padded to 6. For
    // example, "IDENT" is looked up as "*IDENT " and gives that record's TEKST, or an empty text
    // when there is none.
    return TnmK50->findKey(QStringLiteral("*") + PadRight(QString::fromLatin1(kode), 6), true) ? Text(*TnmK50, "TEKST")
                                                                                               : QString();
}

void TdmEdtTsnProver::ReadSettings()
{
    ident_ = Setting("IDENT").trimmed();
    const char* const customers[] = {"LABKUN", "MHVKUN", "IMPKUN", "KJKKUN"};
    // The loop is bounded by kindCustomers_ and indexes customers, so the two need the same count.
    // Index i of kindCustomerVirids_ belongs to the same customer as index i of kindCustomers_.
    for (size_t i = 0; i < kindCustomers_.size(); ++i) {
        kindCustomers_[i] = Setting(customers[i]);
        const QString rekv = PadRight(kindCustomers_[i], 6);
        // A blank setting is not looked up and leaves an empty VIRID.
        kindCustomerVirids_[i] = !rekv.trimmed().isEmpty() && tNmkAdrRekv->findKey(rekv, true)
                                     ? Text(*tNmkAdrRekv, "VIRID")
                                     : QString();
    }
}

QString TdmEdtTsnProver::UserTabId(const QString& userCode)
{
    return ::UserTabId(*TnmK50, userCode);
}

QString TdmEdtTsnProver::OurAddresseeField(const QString& virid, const char* field)
{
    // A blank VIRID or one that is not found gives an empty text rather than an error.
    if (virid.trimmed().isEmpty() || !tNmkAdr->findKey(RightPos(virid, 7), true))
        return {};
    return Text(*tNmkAdr, field);
}

// Samples and analyses that refer to no code record any more are left over
// from an old conversion; the marker record "N" "C3" asks for their removal
// once. A sample goes with its analyses.
void TdmEdtTsnProver::CleanOldData()
{
    // Cleanup runs only while the marker record exists. The marker is deleted first, so the sweep
    // runs once, even if it fails part way.
    if (!TnmK50->findKey(QStringLiteral("N") + PadRight(QStringLiteral("C3"), 6), true))
        return;
    try {
        TnmK50->deleteRecord();
        questions_.BeginProgress(QStringLiteral("Rydder i gamle data..."), 0);
        QSet<QString> ids;
        // The set holds every TABID in the code table; samples and analyses are kept only if their
        // codes are in it.
        for (const zv::db::Bookmark b : TnmK50->bookmarks())
            TnmK50->visitRow(b, [&] { ids.insert(Text(*TnmK50, "TABID")); });
        QSet<QString> removed;
        // next() is called only for a kept row. After a delete, the loop reads the record it now
        // stands on without advancing.
        for (tNMk24->first(); !tNMk24->eof();) {
            if (ids.contains(Text(*tNMk24, "MATERIALE"))) {
                tNMk24->next();
                continue;
            }
            removed.insert(Text(*tNMk24, "PRVID"));
            tNMk24->deleteRecord();
        }
        for (tNMk241->first(); !tNMk241->eof();) {
            // An analysis goes when its code is unknown, or when its sample was removed just
            // above.
            if (ids.contains(Text(*tNMk241, "ANALYSE")) && !removed.contains(Text(*tNMk241, "PRVID")))
                tNMk241->next();
            else
                tNMk241->deleteRecord();
        }
    } catch (const std::exception& e) {
        // Errors are only traced, so the import goes on with whatever was cleaned; EndProgress
        // runs either way.
        TraceFailure(QStringLiteral("TdmEdtTsnProver.CleanOldData"), e);
    }
    questions_.EndProgress();
}

// ---------------------------------------------------------------- code ties

bool TdmEdtTsnProver::SeekCodeTie(const QString& labTabId)
{
    // The key is the laboratory id padded to 4, then the laboratory's TABID padded to 7. On
    // success, TnmKK50 stands on the tie, and callers read TILID, FRAID and TEKST from it.
    return TnmKK50->findKey(PadRight(labId_, 4) + PadRight(labTabId, 7), true);
}

bool TdmEdtTsnProver::SeekAddresseeTie(const QString& labVirid)
{
    // Same key layout as SeekCodeTie; on success, TnmKK51 stands on the addressee tie.
    return TnmKK51->findKey(PadRight(labId_, 4) + PadRight(labVirid, 7), true);
}

bool TdmEdtTsnProver::MapCodes()
{
    const std::vector<TLabCode>& codes = exchange_->Codes();
    questions_.BeginProgress(QStringLiteral("Analyser og materialer"), int(codes.size()));
    int n = 0;
    for (const TLabCode& code : codes) {
        questions_.Step(QStringLiteral("Post ") + QString::number(++n) + QStringLiteral("  ") + code.Tekst.trimmed());
        // The first code that cannot be mapped, or a cancel, stops the mapping, and ImportLabData
        // then fails the run.
        if (!MapCode(code))
            return false;
        if (questions_.Cancelled())
            return false;
    }
    return true;
}

bool TdmEdtTsnProver::MapCode(const TLabCode& code)
{
    // A code without TabId cannot be tied at all, so the file is moved aside and the run stops.
    if (code.TabId.trimmed().isEmpty()) {
        Dialogs::current().error(
            QStringLiteral("Feltet TabId er ikke korrekt i tabellen som importeres!\rKan ikke fortsette importen!\r\r"
                           "Sørg for at avsender oppdaterer til siste versjon av Zor og sender data på nytt!"),
            kImportCaption);
        KeepAsLastError();
        return false;
    }
    if (SeekCodeTie(code.TabId)) {
        // The comparison ignores surrounding spaces, so a change in padding alone does not raise
        // the question.
        const bool changed = Text(*TnmKK50, "KODE").trimmed() != code.Kode.trimmed()
                             || Text(*TnmKK50, "TEKST").trimmed() != code.Tekst.trimmed();
        if (changed
            && Dialogs::current().yesNo(
                QStringLiteral("Kode og/eller tekst er endret siden siste import (gjendende/ny):\r")
                    + Text(*TnmKK50, "KODE").trimmed() + QLatin1Char(' ') + Text(*TnmKK50, "TEKST").trimmed()
                    + QStringLiteral("\r") + code.Kode.trimmed() + QLatin1Char(' ') + code.Tekst.trimmed()
                    + QStringLiteral("\r\rVil du oppdatere tabellen med denne endringen?"),
                kImportCaption))
            SaveCodeMapping(code, Text(*TnmKK50, "TILID"), true);
        return true;
    }
    // Our own code of the same kind, code and text is the laboratory's.
    if (TnmK50->findKey(code.T + PadRight(code.Kode, 6), true)
        && Text(*TnmK50, "TEKST").trimmed().toUpper() == code.Tekst.trimmed().toUpper()) {
        SaveCodeMapping(code, Text(*TnmK50, "TABID"), false);
        return true;
    }
    // The question is repeated until the user gives a usable answer: an empty key or a refused
    // record asks again. Skip leaves the code untied, so samples and answers that use it are later
    // not stored; Stop fails the run.
    for (;;) {
        const TLabImportQuestions::TChoice choice = questions_.ChooseCode(code);
        switch (choice.Answer) {
        case TAnswer::Tie:
            if (choice.Key.trimmed().isEmpty()) {
                Dialogs::current().message(kRetryTie);
                continue;
            }
            SaveCodeMapping(code, RightPos(choice.Key, 7), false);
            return true;
        case TAnswer::ImportRecord: {
            QString tabid;
            if (!ImportCodeRecord(code, tabid))
                continue;
            SaveCodeMapping(code, tabid, false);
            return true;
        }
        case TAnswer::Skip:
            return true;
        case TAnswer::Stop:
            return false;
        }
    }
}

// The laboratory's code added to ours, numbered as every code record is.
bool TdmEdtTsnProver::ImportCodeRecord(const TLabCode& code, QString& tabid)
{
    // An existing code with the same kind and code is refused, and MapCode asks again.
    if (TnmK50->findKey(code.T + PadRight(code.Kode, 6), true)) {
        Dialogs::current().warning(QStringLiteral("Koden finnes fra før! Du må tilordne en eksisterende post!"));
        return false;
    }
    try {
        TnmK50->append();
        SetText(*TnmK50, "T", code.T);
        SetText(*TnmK50, "KODE", code.Kode);
        SetText(*TnmK50, "KORTTEKST", code.Korttekst);
        SetText(*TnmK50, "TEKST", code.Tekst);
        SetText(*TnmK50, "PLSU", code.Plsu);
        SetText(*TnmK50, "DIVERSE", code.Diverse);
        SetText(*TnmK50, "MERKNAD", code.Merknad);
        TnmK50->post();
        // TABID is read only after the post, because AssignTabId fills it in the BeforePost
        // handler.
        tabid = Text(*TnmK50, "TABID");
        return true;
    } catch (const zv::db::Abort&) {
        // An Abort is not shown again; other errors are shown with their text. In both cases the
        // append is cancelled and MapCode asks again.
        if (TnmK50->editing())
            TnmK50->cancel();
    } catch (const std::exception& e) {
        if (TnmK50->editing())
            TnmK50->cancel();
        Dialogs::current().error(QStringLiteral("Kunne ikke låse posten i NMK50\r") + ErrorText(e));
    }
    return false;
}

// The tie of a laboratory code to `tilid` with the laboratory's copy of the
// code; `existing`: the tie the table stands on gets the new copy.
void TdmEdtTsnProver::SaveCodeMapping(const TLabCode& code, const QString& tilid, bool existing)
{
    try {
        // For an existing tie, TnmKK50 must already stand on it from SeekCodeTie. A failure here
        // is reported, but MapCode still goes on.
        existing ? TnmKK50->edit() : TnmKK50->append();
        SetText(*TnmKK50, "LABID", labId_);
        SetText(*TnmKK50, "FRAID", code.TabId);
        SetText(*TnmKK50, "TILID", tilid);
        SetText(*TnmKK50, "T", code.T);
        SetText(*TnmKK50, "KODE", code.Kode);
        SetText(*TnmKK50, "KORTTEKST", code.Korttekst);
        SetText(*TnmKK50, "TEKST", code.Tekst);
        SetText(*TnmKK50, "PLSU", code.Plsu);
        SetText(*TnmKK50, "DIVERSE", code.Diverse);
        SetText(*TnmKK50, "MERKNAD", code.Merknad);
        TnmKK50->post();
    } catch (const zv::db::Abort&) {
        // The rules of the table refused the tie and said why.
        if (TnmKK50->editing())
            TnmKK50->cancel();
    } catch (const std::exception& e) {
        if (TnmKK50->editing())
            TnmKK50->cancel();
        Dialogs::current().error(QStringLiteral("Kunne ikke låse posten i NMKK50\r") + ErrorText(e));
    }
}

// A file whose code table cannot be used is kept aside, so it is not
// offered again, under the one name the sender is told to look for.
void TdmEdtTsnProver::KeepAsLastError()
{
    const QString folder = ImportedFolderOf(fileName_);
    const QString target = QDir(folder).filePath(QStringLiteral("LastErr.zip"));
    // The folder is created if needed, and an older LastErr.zip is replaced. MovedTo is set only
    // when the file was actually moved.
    if (!QDir().mkpath(folder) || (QFileInfo::exists(target) && !QFile::remove(target))
        || !QFile::rename(fileName_, target))
        Dialogs::current().error(QStringLiteral("Kunne ikke flytte importert fil \r") + target);
    else
        result_.MovedTo = target;
}

// ---------------------------------------------------------------- addressee ties

bool TdmEdtTsnProver::MapAddressees()
{
    const std::vector<TLabAddressee>& addressees = exchange_->Addressees();
    questions_.BeginProgress(QStringLiteral("Adressater"), int(addressees.size()));
    int n = 0;
    for (const TLabAddressee& lab : addressees) {
        questions_.Step(QStringLiteral("Post ") + QString::number(++n) + QStringLiteral("  ") + lab.Navn.trimmed());
        if (!MapAddressee(lab))
            return false;
        if (questions_.Cancelled())
            return false;
    }
    return true;
}

bool TdmEdtTsnProver::MapAddressee(const TLabAddressee& lab)
{
    // Ties found through valid orders are made or updated first. The lookup below then finds them,
    // and no question is asked for that addressee.
    TieByOrders(lab);
    if (SeekAddresseeTie(lab.Virid)) {
        // A changed code or name is only shown; the tie stays as it was.
        if (Text(*TnmKK51, "REKV").trimmed() != lab.Rekv.trimmed()
            || Text(*TnmKK51, "NAVN").trimmed() != lab.Navn.trimmed())
            Dialogs::current().information(
                QStringLiteral("Kode og/eller navn er endret siden siste import (gjendende/ny):\r")
                    + Text(*TnmKK51, "REKV").trimmed() + QLatin1Char(' ') + Text(*TnmKK51, "NAVN").trimmed()
                    + QStringLiteral("\r") + lab.Rekv.trimmed() + QLatin1Char(' ') + lab.Navn.trimmed()
                    + QStringLiteral("\rSjekk opp i adressattabellen din!"),
                QStringLiteral("Adressat-import"));
        return true;
    }
    QList<TLabImportQuestions::TSampleLine> samples;
    for (const TLabSeries* series : exchange_->SeriesOf(lab.Rekv)) {
        // Each series' year table must be read before its samples can be listed; a year that
        // cannot be read is not checked for here.
        exchange_->ReadYear(series->Paar);
        for (const TLabSample* row : exchange_->SamplesOf(*series)) {
            const TLabCode* material = exchange_->Code(QStringLiteral("D"), row->Materiale);
            // The line shows the material's text when the code is known, else the raw material
            // code, followed by the reference.
            samples.append({row->Taken, (material ? material->Tekst.trimmed() : row->Materiale.trimmed())
                                            + QLatin1Char(' ') + row->Referanse.trimmed()});
        }
    }
    for (;;) {
        const TLabImportQuestions::TChoice choice = questions_.ChooseAddressee(lab, samples);
        switch (choice.Answer) {
        case TAnswer::Tie:
            if (choice.Key.trimmed().isEmpty()) {
                Dialogs::current().message(kRetryTie);
                continue;
            }
            SaveAddresseeMapping(lab, RightPos(choice.Key, 7));
            return true;
        case TAnswer::Skip:
        // For an addressee, ImportRecord does the same as Skip: no tie is made. The series of that
        // addressee are then not imported by ImportSeries.
        case TAnswer::ImportRecord:
            return true;
        case TAnswer::Stop:
            return false;
        }
    }
}

// A series that quotes one of our orders tells whose samples they are.
bool TdmEdtTsnProver::TieByOrders(const TLabAddressee& lab)
{
    bool tied = false;
    for (const TLabSeries* series : exchange_->SeriesOf(lab.Rekv)) {
        QString virid;
        // Only series with a valid order are used. Each one writes the tie again, so with two
        // valid orders for different addressees the tie ends on the second order's addressee.
        if (series->Ordre.trimmed().isEmpty() || !IsValidOrderNumber(series->Ordre, &virid))
            continue;
        try {
            if (SeekAddresseeTie(lab.Virid)) {
                TnmKK51->edit();
                SetText(*TnmKK51, "TILID", virid);
                TnmKK51->post();
            } else {
                // SaveAddresseeMapping handles its own errors, so only the edit above can throw
                // into the handlers below.
                SaveAddresseeMapping(lab, virid);
            }
            tied = true;
        } catch (const zv::db::Abort&) {
            // The rules of the table refused the tie and said why.
            if (TnmKK51->editing())
                TnmKK51->cancel();
        } catch (const std::exception& e) {
            if (TnmKK51->editing())
                TnmKK51->cancel();
            Dialogs::current().error(QStringLiteral("Kunne ikke lagre adressatdata fra ordrefilen!\r") + ErrorText(e));
        }
    }
    return tied;
}

void TdmEdtTsnProver::SaveAddresseeMapping(const TLabAddressee& lab, const QString& tilid)
{
    try {
        TnmKK51->append();
        SetText(*TnmKK51, "LABID", labId_);
        SetText(*TnmKK51, "FRAID", lab.Virid);
        SetText(*TnmKK51, "TILID", tilid);
        SetText(*TnmKK51, "REKV", lab.Rekv);
        SetText(*TnmKK51, "NAVN", lab.Navn);
        SetText(*TnmKK51, "NAVN2", lab.Navn2);
        SetText(*TnmKK51, "ADR2", lab.Adr2);
        SetText(*TnmKK51, "ADRESSE", lab.Adresse);
        SetText(*TnmKK51, "POSTNR", lab.Postnr);
        SetText(*TnmKK51, "KOMMUNENR", lab.Kommunenr);
        SetText(*TnmKK51, "TELEFON", lab.Telefon);
        SetText(*TnmKK51, "TELEFAX", lab.Telefax);
        SetText(*TnmKK51, "EPOST", lab.Epost);
        if (lab.HasKjede && TnmKK51->findField(QStringLiteral("KJEDE")))
            SetText(*TnmKK51, "KJEDE", lab.Kjede);
        TnmKK51->post();
    } catch (const zv::db::Abort&) {
        // The rules of the table refused the tie and said why.
        if (TnmKK51->editing())
            TnmKK51->cancel();
    } catch (const std::exception& e) {
        if (TnmKK51->editing())
            TnmKK51->cancel();
        Dialogs::current().error(QStringLiteral("Kunne ikke låse posten i NMKK51\r") + ErrorText(e));
    }
}

// ---------------------------------------------------------------- orders

bool TdmEdtTsnProver::IsValidOrderNumber(const QString& ordre, QString* virid)
{
    try {
        const TQuotedOrder order = ReadQuotedOrder(ordre);
        // An order is valid when its check digit holds, it exists in NMKORDRE (leaving tNmkOrdre
        // on it), and it leads to an addressee that exists in NMKADR.
        if (!order.CheckDigitHolds || !tNmkOrdre->findKey(order.OrderId, true))
            return false;
        const QString addressee = LinkOrder(ordre.trimmed(), order.Kind);
        if (addressee.trimmed().isEmpty() || !tNmkAdr->findKey(RightPos(addressee, 7), true))
            return false;
        if (virid)
            *virid = RightPos(addressee, 7);
        return true;
    } catch (const std::exception& e) {
        // Any error counts as an invalid order, so the sample is stored without one.
        TraceFailure(QStringLiteral("TdmEdtTsnProver.IsValidOrderNumber"), e);
        return false;
    }
}

// The addressee of the order the table stands on, by the kind digit of its
// number: the addressee itself (1, 5), the inspection's (3), the import
// case's (4).
QString TdmEdtTsnProver::LinkOrder(const QString& number, QChar kind)
{
    // tNmkOrdre must already stand on the order; IsValidOrderNumber has just positioned it.
    const QString linkid = Text(*tNmkOrdre, "LINKID");
    try {
        switch (kind.unicode()) {
        case '1':
        case '5': return linkid;
        case '3': return tNmkMht->findKey(RightPos(linkid, 7), true) ? Text(*tNmkMht, "VIRID") : QString();
        case '4': return tNMkImp->findKey(RightPos(linkid, 7), true) ? Text(*tNMkImp, "VIRID") : QString();
        default:
            // An unknown kind digit gives no addressee, so the order counts as invalid, and the
            // message page says so.
            report_->AddMessage(QStringLiteral("Feil;Kunne ikke koble en adressat til ordre ") + number + QLatin1Char('!'));
            return {};
        }
    } catch (const std::exception& e) {
        report_->AddMessage(QStringLiteral("Greide ikke å finne LinkId til ") + number + QStringLiteral(" (")
                            + ErrorText(e) + QLatin1Char(')'));
        return {};
    }
}

// The order the table stands on gives the sample its addressee and details.
void TdmEdtTsnProver::ApplyOrder(DataSet& sample, const QString& orderVirid)
{
    // The order's addressee replaces whatever VIRID the addressee tie gave.
    Set(sample, "VIRID", orderVirid);
    const QString type = Text(*tNmkOrdre, "TYPE");
    Set(sample, "TYPE", type);
    // LINKID is copied only when the order's TYPE is not "1".
    if (type != QLatin1String("1"))
        Set(sample, "LINKID", Text(*tNmkOrdre, "LINKID"));
    const QString oppdrag = Text(*tNmkOrdre, "OPPDRAG").trimmed();
    // An OPPDRAG of "2", "3" or "4" picks the customer by index OPPDRAG − 2: "2" → 0 (LABKUN), "3"
    // → 1 (MHVKUN), "4" → 2 (IMPKUN). Any non-empty OPPDRAG also replaces the TYPE set just above.
    if (oppdrag == QLatin1String("2") || oppdrag == QLatin1String("3") || oppdrag == QLatin1String("4"))
        Set(sample, "KUNDEID", kindCustomerVirids_[size_t(oppdrag.toInt() - 2)]);
    if (!oppdrag.isEmpty())
        Set(sample, "TYPE", oppdrag);
    Set(sample, "SAKSBEH", Text(*tNmkOrdre, "SAKSBEH"));
    Set(sample, "GJELDER", Text(*tNmkOrdre, "PRVTYPE"));
    Set(sample, "BRANKODE", Text(*tNmkOrdre, "BRANKODE"));
    Set(sample, "AKTIVITET", Text(*tNmkOrdre, "AKTIVITET"));
    // The sample's MERKET is replaced only when the order has one; ImportSample later fills it
    // from the row only if it is still empty.
    if (!Text(*tNmkOrdre, "MERKET").trimmed().isEmpty())
        Set(sample, "MERKET", Text(*tNmkOrdre, "MERKET"));
}

// The order is done once its samples are stored.
void TdmEdtTsnProver::FinishOrder()
{
    try {
        tNmkOrdre->edit();
        Set(*tNmkOrdre, "UTFORT", zv::sys::Clock::current().today());
        Set(*tNmkOrdre, "STATUS", QStringLiteral("F"));
        tNmkOrdre->post();
    } catch (const std::exception& e) {
        // The sample is already stored; an order that cannot be finished only gives a message.
        if (tNmkOrdre->editing())
            tNmkOrdre->cancel();
        report_->AddMessage(QStringLiteral("Ordre;") + Text(*tNmkOrdre, "ORDREID").trimmed()
                            + QStringLiteral(" kunne ikke settes ferdig: ") + ErrorText(e));
    }
}

// The VIRID our addressee tied to the laboratory's addressee `labRekv`, and
// that addressee's code; empty when there is no tie.
QString TdmEdtTsnProver::CustomerTie(const QString& labRekv, QString* ourRekv)
{
    const TLabAddressee* lab = exchange_->Addressee(labRekv);
    // An unknown laboratory addressee or a missing tie gives an empty VIRID; on success, TnmKK51
    // stands on the tie.
    if (!lab || !SeekAddresseeTie(lab->Virid))
        return {};
    const QString tilid = Text(*TnmKK51, "TILID");
    if (ourRekv)
        *ourRekv = OurAddresseeField(tilid, "REKV");
    return tilid;
}

// ---------------------------------------------------------------- samples

bool TdmEdtTsnProver::ImportSamples()
{
    const std::vector<TLabSeries>& series = exchange_->Series();
    questions_.BeginProgress(QStringLiteral("Importerer prøver..."), int(series.size()));
    // The series of each year whose table the file lacks: none of them is stored.
    std::map<QString, QStringList> missingYears;
    const auto reportMissingYears = [&] {
        // The map is ordered by year, so each year's missing series are reported once, in year
        // order.
        for (const auto& [paar, labNrs] : missingYears)
            NotStored(MissingYearText(ExchangeYearFileName(paar), labNrs));
        missingYears.clear();
    };
    // The destructor reports the missing years on every early return and on an exception. After
    // the normal end, the explicit call below has already cleared the map, so the destructor then
    // reports nothing.
    struct Reported {
        std::function<void()> report;
        ~Reported() { report(); }
    } reported{reportMissingYears};
    for (const TLabSeries& s : series) {
        questions_.Step(s.LabNr());
        QString error;
        // Missing: the series is collected and skipped. Failed: the run stops. Read: the series is
        // imported.
        switch (exchange_->ReadYear(s.Paar, &error)) {
        case TLabExchange::TYear::Missing:
            missingYears[s.Paar] << s.ShownNr();
            continue;
        case TLabExchange::TYear::Failed:
            return Fail(QStringLiteral("Kunne ikke åpne årsfil ") + ExchangeYearFileName(s.Paar) + QStringLiteral("\r")
                        + error);
        case TLabExchange::TYear::Read:
            break;
        }
        try {
            // An error inside one series is recorded as not stored, and the next series still
            // runs.
            if (!ImportSeries(s))
                return false;
        } catch (const std::exception& e) {
            NotStored(QStringLiteral("Følgende feilmelding kom under importen av ") + s.ShownNr() + QStringLiteral(": ")
                      + ErrorText(e));
        }
        if (questions_.Cancelled()) {
            return Fail(QStringLiteral("Importen ble avbrutt."), false);
        }
    }
    reportMissingYears();
    // A file that stored nothing was not imported, whatever the reason.
    if (result_.Done && result_.SamplesStored == 0 && lockedLeft_ == 0)
        Fail(QStringLiteral("Ingen prøver ble lagret fra importfilen ") + QFileInfo(fileName_).fileName()
                 + QLatin1Char('.'),
             false);
    return true;
}

// False when the run must stop.
bool TdmEdtTsnProver::ImportSeries(const TLabSeries& series)
{
    const TLabAddressee* labAdr = exchange_->Addressee(series.Rekv);
    // For a foreign laboratory, the addressee also needs a tie. Otherwise the whole series is
    // skipped and the run marked failed, but true is returned so other series go on.
    if (!labAdr || (ForeignLab && !SeekAddresseeTie(labAdr->Virid))) {
        const QString name = labAdr ? labAdr->FullName() : series.Rekv.trimmed();
        report_->AddMessage(QStringLiteral("Adressaten mangler;") + series.LabNr() + QLatin1Char(' ') + name
                            + QStringLiteral(": prøvene er ikke importert"));
        Fail(QStringLiteral("Serie ") + series.ShownNr() + QStringLiteral(" ble ikke importert: adressaten ") + name
                 + QStringLiteral(" er ikke tilordnet."),
             false);
        return true;
    }
    for (const TLabSample* row : exchange_->SamplesOf(series)) {
        // A row without material is skipped with only a message; it does not mark the run as
        // failed.
        if (row->Materiale.trimmed().isEmpty()) {
            report_->AddMessage(QStringLiteral("Materiale til jnr. ") + series.Paar + QLatin1Char('/') + series.Jrnlnr
                                + QLatin1Char('-') + row->Prvnr + QStringLiteral(" er ikke angitt i prøveregistreringen.")
                                + QStringLiteral("\rHopper over denne posten!"));
        } else {
            try {
                if (!ImportSample(series, labAdr, *row))
                    return false;
            } catch (const std::exception& e) {
                // The sample edit that was left open is cancelled, so the next sample can start
                // its own.
                if (tNMk24->editing())
                    tNMk24->cancel();
                NotStored(QStringLiteral("Kunne ikke lese prøvedata til ") + series.ShownNr() + QStringLiteral(" feil: ")
                          + ErrorText(e));
            }
        }
        if (questions_.Cancelled())
            break;
    }
    return true;
}

// Stores one sample; false when the run must stop.
bool TdmEdtTsnProver::ImportSample(const TLabSeries& series, const TLabAddressee* labAdr, const TLabSample& row)
{
    // The key has 13 characters: lab id 4, year 2, journal number 4, sample number 3, matching the
    // NMK24 index by LABID+AAR+JRNLNR+PRONR.
    const QString key = PadRight(labId_, 4) + PadRight(series.Paar, 2) + RightPos(series.Jrnlnr, 4) + RightPos(row.Prvnr, 3);
    TSampleRun run{series, labAdr, row, {}, false, {}, {}};
    if (tNMk24->findKey(key, true)) {
        // A sample someone locked is no longer the import's.
        if (Text(*tNMk24, "STATUS") == QLatin1String("3")) {
            // Counting these keeps a file whose samples were all skipped from being reported as
            // having stored nothing.
            ++lockedLeft_;
            return true;
        }
        try {
            tNMk24->edit();
        } catch (const zv::db::LockError& e) {
            NotStored(QStringLiteral("Prøve ") + series.ShownNr() + QLatin1Char('-') + row.Prvnr.trimmed()
                      + QStringLiteral(" ble ikke lagret: ") + ErrorText(e));
            return true;
        }
    } else {
        run.NewSample = true;
        tNMk24->append();
        Set(*tNMk24, "STATUS", QStringLiteral("2"));
    }
    TableDataSet& sample = *tNMk24;

    // The addressee.
    QString tieVirid;
    if (ForeignLab) {
        // Existing samples also read the tie, because tieVirid feeds KUNDEID below.
        if (SeekAddresseeTie(labAdr->Virid))
            tieVirid = Text(*TnmKK51, "TILID");
        if (run.NewSample) {
            // A new sample whose addressee has no tie stops the whole run.
            if (tieVirid.isEmpty()) {
                sample.cancel();
                Dialogs::current().error(PadRight(labAdr->Navn, 30)
                                         + QStringLiteral("finnes ikke i konverteringstabellen! Avbyter importen!"));
                Fail(QStringLiteral("Adressaten ") + labAdr->Navn.trimmed()
                         + QStringLiteral(" finnes ikke i konverteringstabellen."),
                     false);
                return false;
            }
            // VIRID, SAKSBEH and ORG_VIRID are set only for new samples, so an existing sample
            // keeps the addressee it has.
            Set(sample, "VIRID", tieVirid);
            const QString officer = UserTabId(OurAddresseeField(tieVirid, "SAKSBEH"));
            if (!officer.isEmpty())
                Set(sample, "SAKSBEH", officer);
            Set(sample, "ORG_VIRID", labAdr->Virid);
        }
    } else {
        // For our own laboratory, the file's VIRID is our VIRID.
        Set(sample, "VIRID", RightPos(labAdr->Virid, 7));
    }

    // The order, or else the customer, decides the kind.
    QString orderVirid;
    // Besides checking the order, IsValidOrderNumber leaves tNmkOrdre on it for ApplyOrder.
    const bool ordered = !series.Ordre.trimmed().isEmpty() && IsValidOrderNumber(series.Ordre, &orderVirid);
    if (ordered)
        ApplyOrder(sample, orderVirid);
    QString customerTie;
    bool customerRead = false;
    if (!ordered) {
        // Without a customer, the series' addressee stands in for it. For a foreign laboratory,
        // the code is turned into our addressee's REKV through the tie before the type is chosen.
        const QString labCustomer = series.Kunde.trimmed().isEmpty() ? series.Rekv : series.Kunde;
        QString customer = labCustomer;
        if (ForeignLab) {
            customerTie = CustomerTie(labCustomer, &customer);
            customerRead = true;
        }
        Set(sample, "TYPE", SampleTypeOfCustomer(customer, kindCustomers_));
    }
    if (!ForeignLab) {
        // For our own laboratory, the addressee's SAKSBEH overrides the one an order set, when it
        // maps to a user.
        const QString officer = UserTabId(labAdr->Saksbeh);
        if (!officer.isEmpty())
            Set(sample, "SAKSBEH", officer);
    }

    const QString place = exchange_->PlaceText(series.Rekv, row.Sted);
    if (!place.isEmpty())
        SetText(sample, "STED", place);
    Set(sample, "AAR", series.Paar);
    Set(sample, "JRNLNR", RightPos(series.Jrnlnr, 4));
    Set(sample, "LABID", labId_);
    Set(sample, "PRONR", RightPos(row.Prvnr, 3));
    // Invalid dates are stored as null; LEST is cleared on every import, also when an existing
    // sample is updated.
    Set(sample, "TATTUT", row.Taken.isValid() ? QVariant(row.Taken) : QVariant());
    Set(sample, "PDATO", series.Received.isValid() ? QVariant(series.Received) : QVariant());
    Set(sample, "BESVART", series.Answered.isValid() ? QVariant(series.Answered) : QVariant());
    Set(sample, "LEST", QVariant());

    // The customer: the tie of the customer, else of the addressee.
    if (ForeignLab) {
        // Without an order, the customer tie is used, even when it is empty. With an order, the
        // addressee's tie is used.
        Set(sample, "KUNDEID", customerRead ? customerTie : tieVirid);
    } else {
        const TLabAddressee* customer = series.Kunde.trimmed().isEmpty() ? nullptr : exchange_->Addressee(series.Kunde);
        // A customer the file does not hold leaves KUNDEID empty.
        Set(sample, "KUNDEID", customer ? RightPos(customer->Virid, 7) : QString());
    }
    if (run.NewSample) {
        // The assessments are written only for new samples; an empty one is stored as "0".
        const char* const assessments[] = {"V1", "V2", "V3", "V4", "V5"};
        for (size_t v = 0; v < 5; ++v)
            Set(sample, assessments[v], row.Vurd[v].trimmed().isEmpty() ? QStringLiteral("0") : row.Vurd[v]);
        Set(sample, "GJELDER", QStringLiteral("A"));
    }

    // The material.
    const TLabCode* material = exchange_->Code(QStringLiteral("D"), row.Materiale);
    QString materialText = material ? material->Tekst.trimmed() : QString();
    if (ForeignLab && run.NewSample) {
        // A new foreign sample needs a tied material. Without one, the sample is cancelled and the
        // run marked failed, but the other samples go on.
        if (!material || !SeekCodeTie(material->TabId)) {
            sample.cancel();
            report_->AddMessage(QStringLiteral("Feil!;Fant ikke materialkoden i konverteringstabellen!"));
            report_->AddMessage(QStringLiteral("Labnr;") + series.LabNr());
            report_->AddMessage(QStringLiteral("Materiale;") + (material ? materialText : row.Materiale.trimmed()));
            report_->AddMessage(QStringLiteral("__; "));
            Fail(QStringLiteral("Prøve ") + series.ShownNr() + QLatin1Char('-') + row.Prvnr.trimmed()
                     + QStringLiteral(" ble ikke lagret: materialkoden er ikke tilordnet."),
                 false);
            return true;
        }
        // Existing foreign samples keep MATERIALE and ORG_MATID; ORG_MATID keeps the laboratory's
        // id so a changed tie can be carried over later.
        Set(sample, "MATERIALE", Text(*TnmKK50, "TILID"));
        Set(sample, "ORG_MATID", Text(*TnmKK50, "FRAID"));
        materialText = Text(*TnmKK50, "TEKST").trimmed();
    } else if (!ForeignLab) {
        // For our own laboratory, the material's TabId is written on every import, also for
        // existing samples.
        if (!material || material->TabId.trimmed().isEmpty()) {
            sample.cancel();
            report_->AddMessage(QStringLiteral("Feil!;Fant ikke materialkoden i laboratoriets kodetabell!"));
            report_->AddMessage(QStringLiteral("Labnr;") + series.LabNr());
            report_->AddMessage(QStringLiteral("Materiale;") + row.Materiale.trimmed());
            report_->AddMessage(QStringLiteral("__; "));
            Fail(QStringLiteral("Prøve ") + series.ShownNr() + QLatin1Char('-') + row.Prvnr.trimmed()
                     + QStringLiteral(" ble ikke lagret: materialkoden finnes ikke i laboratoriets kodetabell."),
                 false);
            return true;
        }
        Set(sample, "MATERIALE", RightPos(material->TabId, 7));
    }

    // A MERKET set by the order or an earlier import is kept.
    if (Text(sample, "MERKET").trimmed().isEmpty())
        SetText(sample, "MERKET", row.Ident);
    SetText(sample, "REFERANSE", row.Referanse);
    Set(sample, "MERKNAD", row.Merknad);
    try {
        sample.post();
    } catch (const zv::db::Abort&) {
        if (sample.editing())
            sample.cancel();
        NotStored(QStringLiteral("Prøve ") + series.ShownNr() + QLatin1Char('-') + row.Prvnr.trimmed()
                  + QStringLiteral(" ble ikke lagret: nøkkelen kunne ikke tildeles."));
        return true;
    }
    ++result_.SamplesStored;
    // PRVID exists only after the post, since the BeforePost handler assigned it.
    run.Prvid = Text(sample, "PRVID");
    // The order is looked up again before it is finished. An order text that was not valid, or
    // whose order is no longer found, gets a message asking for a manual tie.
    if (ordered && tNmkOrdre->findKey(ReadQuotedOrder(series.Ordre).OrderId, true))
        FinishOrder();
    else if (!series.Ordre.trimmed().isEmpty())
        report_->AddMessage(QStringLiteral("Feil ved lesing av kontrollsiffer for ordre ") + series.Ordre.trimmed()
                            + QStringLiteral("! ") + series.LabNr() + QStringLiteral(" må tilordnes manuelt!"));

    // The report shows the sample as the laboratory names it.
    TReportSample& r = run.Report;
    r.LabNr = series.LabNr();
    if (ForeignLab) {
        // For a foreign laboratory, the report shows the names kept in the tie record when one
        // exists.
        r.Addressee = SeekAddresseeTie(labAdr->Virid)
                          ? (Text(*TnmKK51, "NAVN").trimmed() + QLatin1Char(' ') + Text(*TnmKK51, "NAVN2").trimmed()).trimmed()
                          : labAdr->FullName();
    } else {
        r.Addressee = labAdr->FullName();
        r.Place = place.trimmed();
    }
    r.Received = DateText(series.Received);
    r.Answered = DateText(series.Answered);
    r.SampleNr = row.Prvnr.trimmed();
    r.Taken = DateText(row.Taken);
    r.Material = materialText;
    r.Reference = row.Referanse.trimmed();
    // Analyses are stored before the sample enters the report, so the report's sample carries its
    // analyses.
    const int lost = ImportAnalyses(run);
    report_->AddSample(r);
    // Any lost answer marks the run as not done, so the file waits for the next run.
    if (lost > 0)
        Fail(LostAnswersText(series.ShownNr() + QLatin1Char('-') + row.Prvnr.trimmed(), lost, int(row.Answers.size())),
             false);
    return true;
}

// The new analysis rows of one sample are numbered together: the semaphore
// is taken at the first of them and held until the last is written, so no
// other workstation takes a key in between and each row's key is the one
// before it plus one.
class TdmEdtTsnProver::TRowKeys {
public:
    // `newSample`: the sample was made by this run, so its rows start at place 1.
    TRowKeys(TdmEdtTsnProver& module, const QString& prvid, bool newSample)
        : module_(module), prvid_(prvid), newSample_(newSample)
    {
    }
    // Releases the semaphore when the object goes out of scope, also on ImportAnalyses' early
    // return.
    ~TRowKeys()
    {
        if (held_)
            module_.LockSemaphore(false);
    }
    // The keys of the next new row; false when the semaphore was refused.
    bool Next(QString& usid, QString& plass)
    {
        // The semaphore is taken only when the first new row is needed; a sample whose rows all
        // exist never takes it.
        if (!held_) {
            if (!module_.LockSemaphore(true))
                return false;
            held_ = true;
            QString first, place = QStringLiteral("1");
            module_.NextKey(*module_.tNMk241, QStringLiteral("USID"), first, false, QStringLiteral("NMK2410"));
            // An existing sample continues after its last place; a new one starts at 1.
            if (!newSample_)
                module_.NextKeyInScope(*module_.tNMk241, QStringLiteral("PLASS"), place, false, QStringLiteral("NMK2412"),
                                       prvid_);
            usid_ = first.toLongLong();
            plass_ = place.toLongLong();
        }
        // Example: if the first key is 120 and the place is 4, the rows get 120/4, 121/5 and so
        // on. Each row's USID is set before its post, so tNMk241BeforePost leaves these rows as
        // they are.
        usid = RightPos(QString::number(usid_++), 7);
        plass = RightPos(QString::number(plass_++), 3);
        return true;
    }

private:
    TdmEdtTsnProver& module_;
    QString prvid_;
    bool newSample_;
    // True from the first successful lock until destruction.
    bool held_ = false;
    qlonglong usid_ = 0;
    qlonglong plass_ = 0;
};

// Each answer goes to its own row; one that cannot be stored (its code has no
// tie, its row is locked, its keys are refused, an error) is told on the
// message page and the others are stored still. The number left out.
int TdmEdtTsnProver::ImportAnalyses(TSampleRun& run)
{
    const QString labNr = run.Series.LabNr();
    int lost = 0;
    TRowKeys keys(*this, run.Prvid, run.NewSample);
    // The count is taken once, so a stop can tell how many answers remain.
    const int answers = int(run.Row.Answers.size());
    for (int i = 0; i < answers; ++i) {
        const TLabAnswer& answer = run.Row.Answers.at(i);
        // Analysis codes are looked up among the file's "E" codes, and materials among its "D"
        // codes.
        const TLabCode* code = exchange_->Code(QStringLiteral("E"), answer.Code);
        QString target, fraid;
        if (ForeignLab) {
            // A foreign answer needs a code tie; an answer without one is reported and counted as
            // lost.
            if (!code || !SeekCodeTie(code->TabId)) {
                report_->AddMessage(QStringLiteral("Feil;Fant ikke analysekoden i konverteringstabellen!"));
                report_->AddMessage(QStringLiteral("Labnr;") + labNr);
                report_->AddMessage(QStringLiteral("Analyse;") + (code ? code->Tekst.trimmed() : answer.Code.trimmed()));
                report_->AddMessage(QStringLiteral("__; "));
                ++lost;
                continue;
            }
            target = Text(*TnmKK50, "TILID");
            fraid = Text(*TnmKK50, "FRAID");
        } else {
            if (!code || code->TabId.trimmed().isEmpty()) {
                report_->AddMessage(QStringLiteral("Feil;Fant ikke analysekoden i laboratoriets kodetabell!"));
                report_->AddMessage(QStringLiteral("Labnr;") + labNr);
                report_->AddMessage(QStringLiteral("Analyse;") + answer.Code.trimmed());
                report_->AddMessage(QStringLiteral("__; "));
                ++lost;
                continue;
            }
            target = RightPos(code->TabId, 7);
        }
        // code cannot be null here, because both branches above skip an answer without one.
        const TAnalysisCode codeFields(code->Plsu, code->Diverse);
        const QString shown = FormatLabResult(answer.Answer, false);
        try {
            // The key is PRVID plus the analysis code, so a repeated import updates the row rather
            // than adding another.
            const bool found = tNMk241->findKey(run.Prvid + target, true);
            if (found) {
                try {
                    tNMk241->edit();
                } catch (const zv::db::LockError&) {
                    // A row held elsewhere is counted as lost, and the other answers go on.
                    report_->AddMessage(QStringLiteral("Labnr;") + labNr
                                        + QStringLiteral(" Kunne ikke låse posten i NMK241"));
                    ++lost;
                    continue;
                }
            } else {
                QString usid, plass;
                if (!keys.Next(usid, plass)) {
                    report_->AddMessage(QStringLiteral("Labnr;") + labNr
                                        + QStringLiteral(" Analysene ble ikke lagret: nøklene kunne ikke tildeles."));
                    // Without the semaphore no further row gets its keys either.
                    return lost + answers - i;
                }
                tNMk241->append();
                Set(*tNMk241, "USID", usid);
                Set(*tNMk241, "PLASS", plass);
            }
            // An existing foreign row keeps its ANALYSE and only gets the new ORG_ANID; for our
            // own laboratory the code is always rewritten.
            if (!found || !ForeignLab)
                Set(*tNMk241, "ANALYSE", target);
            if (ForeignLab)
                Set(*tNMk241, "ORG_ANID", fraid);
            Set(*tNMk241, "PRVID", run.Prvid);
            SetText(*tNMk241, "SVAR", answer.Answer);
            SetText(*tNMk241, "BENEVN", codeFields.Unit());
            SetText(*tNMk241, "RESULTAT", shown);
            SetText(*tNMk241, "USIKK", ImportUncertainty(codeFields, shown));
            SetText(*tNMk241, "DETGRENSE", codeFields.DetectionLimit());
            tNMk241->post();
            ++result_.AnalysesStored;
        } catch (const std::exception& e) {
            // The open edit or append is cancelled, so the next answer can start its own.
            if (tNMk241->editing())
                tNMk241->cancel();
            report_->AddMessage(QStringLiteral("Labnr;") + labNr + QLatin1Char(' ') + ErrorText(e));
            ++lost;
            continue;
        }
        // Only stored answers reach the report, with the laboratory's code and text.
        run.Report.Analyses.append({answer.Code.trimmed(), code->Tekst.trimmed(), shown, codeFields.Unit().trimmed()});
    }
    return lost;
}
