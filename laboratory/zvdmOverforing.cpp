#include "zvdmOverforing.h"

#include "LabListFields.h"
#include "LabTables.h"
#include "SeriesCompleteness.h"
#include "zvdmLabInvoiceLines.h"

#include "core/ArchiveDocumentPath.h"
#include "core/JournalNumberRule.h"
#include "core/WriteUndo.h"
#include "core/ServerWork.h"
#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/Errors.h"
#include "db/TableDataSet.h"
#include "sys/Clock.h"
#include "sys/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::DataSetState;

namespace {

QString SeriesKey(const TTransferSeries& s)
{
    return s.Paar.leftJustified(2, QLatin1Char(' '), true) + s.Jrnlnr.leftJustified(4, QLatin1Char(' '), true);
}

} // namespace

TdmOverforing::TdmOverforing(QObject* owner) : TdmSemaphor(owner)
{
    setObjectName(QStringLiteral("dmOverforing"));
    tNmkjr = AddTable(QStringLiteral("tNmkjr"), QStringLiteral("NMKJR.DBF"), QStringLiteral("PK_SERIE"));
    tNmkjrNr = AddTable(QStringLiteral("tNmkjrNr"), QStringLiteral("NMKJR.DBF"), QStringLiteral("NMKJR1"));
    tNmkadr = AddTable(QStringLiteral("tNmkadr"), QStringLiteral("NMKADR.DBF"), QStringLiteral("NMKADR"));
    tNmk21 = AddTable(QStringLiteral("tNmk21"), QStringLiteral("NMK21.DBF"), QStringLiteral("PRVNR"));
    tNmk01 = AddTable(QStringLiteral("tNmk01"), QStringLiteral("NMK01.DBF"), QStringLiteral("NMK011"));
    // The year's table is named per series.
    tAarsfil = AddTable(QStringLiteral("tAarsfil"), QStringLiteral("NMK21.DBF"), QStringLiteral("PK_PROVE"), kTagNotOpened);
    tNmk01->setHandler(DataSetEvent::BeforePost, [this](DataSet& card) { tNmk01BeforePost(card); });
}

void TdmOverforing::DataModuleCreate()
{
    TdmSemaphor::DataModuleCreate();
    InvoiceLines = new TdmLabInvoiceLines(this);
    InvoiceLines->DoCreate();
}

// The series that have samples in work, in the order of their year and
// number: read from the samples in work upward, so the count stays quick
// however many series the years hold.
std::vector<TTransferSeries> TdmOverforing::SeriesInWork()
{
    std::vector<TTransferSeries> out;
    tNmk21->refresh();
    tNmk21->clearScope();
    tNmkjrNr->refresh();
    tNmkadr->refresh();
    QString last;
    for (tNmk21->first(); !tNmk21->eof(); tNmk21->next()) {
        const QString paar = PadRight(FieldText(*tNmk21, "PAAR"), 2);
        const QString jrnlnr = PadRight(FieldText(*tNmk21, "JRNLNR"), 4);
        if (paar + jrnlnr == last) continue;
        last = paar + jrnlnr;
        const QString key = (paar > QLatin1String("70") ? QStringLiteral("19") : QStringLiteral("20")) + paar + jrnlnr;
        if (!tNmkjrNr->findKey(key, true)) continue;
        for (; !tNmkjrNr->eof(); tNmkjrNr->next()) {
            if (PadRight(FieldText(*tNmkjrNr, "PAAR"), 2) != paar || PadRight(FieldText(*tNmkjrNr, "JRNLNR"), 4) != jrnlnr)
                break;
            TTransferSeries s;
            s.PkSerie = tNmkjrNr->field(QStringLiteral("PK_SERIE")).asString();
            s.Paar = FieldText(*tNmkjrNr, "PAAR");
            s.Jrnlnr = FieldText(*tNmkjrNr, "JRNLNR");
            s.Besvart = FieldText(*tNmkjrNr, "BESVART");
            s.SvarDato = tNmkjrNr->field(QStringLiteral("SVARDATO")).asDate();
            s.Svarbrev = FieldText(*tNmkjrNr, "SVARBREV");
            s.AntSvar = tNmkjrNr->field(QStringLiteral("ANTSVAR")).asString().toInt();
            s.Faktura = FieldText(*tNmkjrNr, "FAKTURA");
            s.Rekv = FieldText(*tNmkjrNr, "REKV");
            s.Kunde = FieldText(*tNmkjrNr, "KUNDE");
            s.FaktAddr = FieldText(*tNmkjrNr, "FAKTADDR");
            if (!s.Rekv.trimmed().isEmpty() && tNmkadr->findKey(PadRight(s.Rekv, 6), true))
                s.AdrFakt = FieldText(*tNmkadr, "FAKTADDR");
            out.push_back(s);
        }
    }
    return out;
}

void TdmOverforing::ScopeToSeries(const TTransferSeries& series)
{
    tNmk21->refresh();
    const QString key = SeriesKey(series);
    tNmk21->setScope(key, key);
}

bool TdmOverforing::SeriesAnswered(const TTransferSeries& series)
{
    ScopeToSeries(series);
    std::vector<TSampleAnswers> rows;
    for (tNmk21->first(); !tNmk21->eof(); tNmk21->next()) {
        TSampleAnswers row;
        for (int i = 0; i < kAnalysisSlots; ++i) {
            row.Codes[size_t(i)] = tNmk21->field(AnalysisFieldName(i)).asString();
            row.Answers[size_t(i)] = tNmk21->field(AnswerFieldName(i)).asString();
        }
        rows.push_back(row);
    }
    tNmk21->clearScope();
    return !rows.empty() && ::SeriesAnswered(rows);
}

QString TdmOverforing::CurrentSeriesStatus(const QString& pkSerie)
{
    tNmkjr->refresh();
    if (!tNmkjr->findKey(pkSerie, true)) return QStringLiteral(" ");
    const QString status = FieldText(*tNmkjr, "BESVART");
    return status.isEmpty() ? QStringLiteral(" ") : status.left(1);
}

void TdmOverforing::SetSeriesStatus(const QString& pkSerie, const QString& status, TWriteUndo* undo)
{
    tNmkjr->refresh();
    if (!tNmkjr->findKey(pkSerie, true))
        throw TZvError(QStringLiteral("Fant ikke serien ") + pkSerie.trimmed() + QStringLiteral(" i NMKJR"));
    if (undo) undo->Changing(*tNmkjr);
    tNmkjr->edit();
    try {
        SetFieldValue(*tNmkjr, "BESVART", status);
        if (status == QLatin1String("U")) SetFieldValue(*tNmkjr, "SVARDATO", QDate());
        tNmkjr->post();
    } catch (...) {
        if (tNmkjr->editing()) tNmkjr->cancel();
        throw;
    }
    LogChange(pkSerie, QStringLiteral("E"));
    if (CurrentSeriesStatus(pkSerie) != status)
        throw TZvError(QStringLiteral("Ny status ble ikke lagret for serien ") + pkSerie.trimmed());
}

uint32_t TdmOverforing::LockSeries(const QString& pkSerie)
{
    tNmkjr->refresh();
    if (!tNmkjr->findKey(pkSerie, true))
        throw TZvError(QStringLiteral("Fant ikke serien ") + pkSerie.trimmed() + QStringLiteral(" i NMKJR"));
    const uint32_t recno = tNmkjr->recNo();
    if (!tNmkjr->lockRecord(recno)) throw TZvError(tNmkjr->lockedRecordText(recno));
    return recno;
}

void TdmOverforing::UnlockSeries(uint32_t recno)
{
    tNmkjr->unlockRecord(recno);
}

void TdmOverforing::CheckLetterFolder()
{
    const QDate today = zv::sys::Clock::current().today();
    const QString folder = QFileInfo(ArchiveDocumentPath(DocPath, JournalAar(today), QStringLiteral("1"), today,
                                                         ArchiveExt::Pdf))
                               .absolutePath();
    const QString failed = QStringLiteral("Kunne ikke lagre svarbrev i ") + QDir::toNativeSeparators(folder);
    QString refused;
    if (!MakeDocumentFolder(DocPath, QDir(folder).filePath(QStringLiteral("A.PDF")), refused))
        throw TZvError(failed + QStringLiteral(":\r") + refused);
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("svarbrev-XXXXXX.tmp")));
    if (!probe.open() || probe.write("%PDF-") != 5 || !probe.flush())
        throw TZvError(failed + QStringLiteral(": ") + probe.errorString());
}

QString TdmOverforing::YearTablesRefusal(const std::vector<TTransferSeries>& series)
{
    // The server writes its own tables and says what it cannot.
    if (ServerMode)
        return {};
    QStringList years;
    for (const TTransferSeries& s : series)
        if (!s.Paar.trimmed().isEmpty() && !years.contains(s.Paar))
            years << s.Paar;
    const QString folder = GetDataPath();
    for (const QString& paar : years) {
        const QString file = QStringLiteral("NMK20") + paar + QStringLiteral(".DBF");
        const QString dbf = zv::sys::Folders::findFile(folder, file);
        if (dbf.isEmpty()) {
            if (!QFileInfo(folder).isWritable())
                return QStringLiteral("Årets prøvetabell ") + file
                       + QStringLiteral(" finnes ikke, og dataområdet er skrivebeskyttet, så den kan ikke lages. "
                                        "Ingenting er overført eller endret. Be den som har ansvar for dataområdet om "
                                        "skrivetilgang, og start overføringen på nytt.");
            continue;
        }
        const QFileInfo info(dbf);
        for (const char* ext : {"DBF", "CDX", "FPT"}) {
            const QString part = zv::sys::Folders::findFile(folder, info.completeBaseName() + QLatin1Char('.')
                                                                        + QLatin1String(ext));
            // A file without its owner's write permission is read-only as
            // its owner left it, whoever runs the program.
            const QFileInfo partInfo(part);
            if (!part.isEmpty() && (!partInfo.isWritable() || !(partInfo.permissions() & QFileDevice::WriteOwner)))
                return QStringLiteral("Årets prøvetabell ") + file + QStringLiteral(" er skrivebeskyttet (")
                       + QFileInfo(part).fileName()
                       + QStringLiteral("), så prøvene kan ikke overføres dit. Ingenting er overført eller endret. "
                                        "Be den som har ansvar for dataområdet om skrivetilgang til tabellen, og start "
                                        "overføringen på nytt.");
        }
    }
    return {};
}

void TdmOverforing::OpenYearTable(const QString& paar)
{
    const QString file = QStringLiteral("NMK20") + paar + QStringLiteral(".DBF");
    // A year's first transfer makes its table; on the server it is made
    // there, and the run says so once.
    if (ServerMode) {
        const QString onServer = MissingOnServerText({file});
        if (!onServer.isEmpty())
            throw TZvError(onServer);
    } else if (zv::sys::Folders::findFile(GetDataPath(), file).isEmpty() && !EnsureLabTable(GetDataPath(), file)) {
        throw TZvError(QStringLiteral("Kunne ikke åpne årets prøvetabell ") + file);
    }
    if (tAarsfil->active() && tAarsfil->tableName().compare(file, Qt::CaseInsensitive) == 0) {
        tAarsfil->refresh();
        return;
    }
    tAarsfil->close();
    tAarsfil->setTableName(file);
    tAarsfil->setIndexName(QStringLiteral("PK_PROVE"));
    tAarsfil->open();
}

int TdmOverforing::CopySamplesToYear(const TTransferSeries& series, TWriteUndo* undo)
{
    if (series.Paar.trimmed().isEmpty())
        throw TZvError(QStringLiteral("Serien ") + series.Label() + QStringLiteral(" har ikke årstall"));
    OpenYearTable(series.Paar);
    ScopeToSeries(series);
    int count = 0;
    struct Unscope {
        zv::db::TableDataSet* t;
        ~Unscope() { t->clearScope(); }
    } unscope{tNmk21};
    for (tNmk21->first(); !tNmk21->eof(); tNmk21->next()) {
        const QString pk = tNmk21->field(QStringLiteral("PK_PROVE")).asString();
        const bool found = tAarsfil->findKey(pk, true);
        if (found) {
            if (undo) undo->Changing(*tAarsfil);
            tAarsfil->edit();
        } else {
            tAarsfil->append();
        }
        try {
            CopyMatchingFields(*tNmk21, *tAarsfil);
            tAarsfil->post();
        } catch (...) {
            if (tAarsfil->editing()) tAarsfil->cancel();
            throw;
        }
        if (undo && !found) undo->Appended(*tAarsfil);
        ++count;
    }
    // Every copy read back from the file before anything is marked or removed.
    tAarsfil->refresh();
    for (tNmk21->first(); !tNmk21->eof(); tNmk21->next()) {
        const QString pk = tNmk21->field(QStringLiteral("PK_PROVE")).asString();
        if (!tAarsfil->findKey(pk, true))
            throw TZvError(QStringLiteral("Prøven ") + pk.trimmed() + QStringLiteral(" finnes ikke i ") + tAarsfil->tableName());
        for (const zv::db::Field* f : tNmk21->dataFields()) {
            const zv::db::Field* copy = tAarsfil->findField(f->name());
            if (copy && copy->asString() != f->asString())
                throw TZvError(QStringLiteral("Prøven ") + pk.trimmed() + QStringLiteral(" ble ikke kopiert riktig til ")
                               + tAarsfil->tableName() + QStringLiteral(" (") + f->name() + QLatin1Char(')'));
        }
    }
    return count;
}

void TdmOverforing::RemoveSamplesFromWork(const TTransferSeries& series)
{
    ScopeToSeries(series);
    while (!tNmk21->isEmpty()) {
        tNmk21->first();
        tNmk21->deleteRecord();
    }
    tNmk21->clearScope();
}

TFiledLetter TdmOverforing::FileReplyLetter(const TTransferSeries& series, const QByteArray& pdf, bool temporary,
                                            const QString& saksbeh, TWriteUndo* undo)
{
    if (!DocumentAreaSet(DocPath)) throw TZvError(DocumentAreaMissingText());
    const bool toCustomer = !series.Kunde.trimmed().isEmpty();
    tNmk01->refresh();
    tNmk01->append();
    pendingPdf_ = pdf;
    pendingPath_.clear();
    try {
        SetFieldValue(*tNmk01, "INNUT", QStringLiteral("U"));
        SetFieldValue(*tNmk01, "REKV", toCustomer ? series.Kunde : series.Rekv);
        SetFieldValue(*tNmk01, "ARKSTED", toCustomer ? series.Rekv : QString());
        SetFieldValue(*tNmk01, "OVERSKRIFT",
                      temporary ? QStringLiteral("MIDL. ANALYSERAPPORT") : QStringLiteral("ANALYSERAPPORT"));
        SetFieldValue(*tNmk01, "SAKSBEH", saksbeh);
        SetFieldValue(*tNmk01, "REGDATO", zv::sys::Clock::current().today());
        SetFieldValue(*tNmk01, "ARKTYP", QStringLiteral("L"));
        SetFieldValue(*tNmk01, "PRIMARK", QStringLiteral("B"));
        SetFieldValue(*tNmk01, "TIDLAAR", series.Paar);
        SetFieldValue(*tNmk01, "TIDLNR", series.Jrnlnr);
        SetFieldValue(*tNmk01, "STATUS", QStringLiteral("U"));
        SetFieldValue(*tNmk01, "AAR", QStringLiteral("-1"));
        SetFieldValue(*tNmk01, "JRNLNR", QStringLiteral("0"));
        tNmk01->post();
    } catch (...) {
        if (tNmk01->editing()) tNmk01->cancel();
        // A letter written for a card that was not stored goes again.
        if (!pendingPath_.isEmpty()) QFile::remove(pendingPath_);
        pendingPdf_.clear();
        throw;
    }
    pendingPdf_.clear();
    if (undo) {
        undo->Appended(*tNmk01);
        undo->Written(pendingPath_);
    }
    return {FieldText(*tNmk01, "AAR"), FieldText(*tNmk01, "JRNLNR"), pendingPath_};
}

// The card gets its number under the semaphore, and its letter is on disk
// before the card is: a card that cannot have its letter is not stored.
void TdmOverforing::tNmk01BeforePost(DataSet& card)
{
    if (card.state() != DataSetState::Insert) return;
    const QString rekv = FieldText(card, "REKV");
    QString virid;
    if (dmLookup && !rekv.trimmed().isEmpty()) {
        try {
            dmLookup->ConvertAdrKey(rekv, false, virid, false);
        } catch (const std::exception&) {
            virid.clear();
        }
    }
    SetFieldValue(card, "VIRID", virid.trimmed().isEmpty() ? QString() : virid.trimmed().rightJustified(7));
    if (!AssignJournalNumber(*this, *tNmk01, false)) throw zv::db::Abort();
    const QString path = ArchiveDocumentPath(DocPath, FieldText(card, "AAR"), FieldText(card, "JRNLNR"),
                                             card.field(QStringLiteral("REGDATO")).asDate(), ArchiveExt::Pdf);
    const QString failed = QStringLiteral("Kunne ikke lagre svarbrev ") + path;
    if (pendingPdf_.isEmpty()) throw TZvError(failed + QStringLiteral(" (ingen PDF)"));
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) throw TZvError(failed);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(pendingPdf_) != pendingPdf_.size() || !out.commit())
        throw TZvError(failed);
    pendingPath_ = path;
}
