/*
 * Edits the laboratory samples of a series in tNmkAar and keeps the tables tied to them in step.
 * tGenTab is a second cursor on tNmkAar's own file: it reads a sample's rows and the series' last
 * number without moving the edited record. A new sample is dated on insert, then on post its
 * answers are checked and, under the semaphore, it is numbered. After the post its answers are
 * written to the year's result file. Deleting a sample's first row first tests, then deletes, its
 * set-up rows. The set-ups shown follow the material given to FilterSetups.
 */
#include "zvdmEdtProver.h"

#include "LabListFields.h"
#include "SeriesNumbering.h"
#include "SeriesSampleRules.h"

#include "core/uGlobals.h"
#include "core/uTraceList.h"

#include "db/Errors.h"
#include "db/TableDataSet.h"
#include "labtext/LabCodeFields.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"
#include "sys/Folders.h"

#include <QFileInfo>
#include <QTime>

#include <algorithm>
#include <utility>
#include <vector>

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::DataSetState;
using zv::db::FieldType;
using zv::db::TableDataSet;

namespace {

// The scopes on a series key or a sample key used below select the records that share that key
// prefix in this index.
const QString kSampleOrder = QStringLiteral("PRVNR");

QString SeriesKeyOf(const DataSet& sample)
{
    // The series key is the year padded to two and the journal number padded to four, so PAAR "24"
    // with JRNLNR "17" gives "2417" and two spaces.
    return PadRight(FieldText(sample, "PAAR"), 2) + PadRight(FieldText(sample, "JRNLNR"), 4);
}

QString Now()
{
    // The time is hours and minutes only, such as "09:05".
    return zv::sys::Clock::current().now().time().toString(QStringLiteral("hh:mm"));
}

} // namespace

TdmEdtProver::TdmEdtProver(QObject* owner) : TdmSemaphor(owner)
{
    setObjectName(QStringLiteral("dmEdtProver"));
    tNmkAar = AddTable(QStringLiteral("tNmkAar"), QStringLiteral("NMK21.DBF"), kSampleOrder);
    tOppsett = AddTable(QStringLiteral("tOppsett"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    tKoder = AddTable(QStringLiteral("tKoder"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    // These two tables are given their files later, by OpenResults and PointGenTab, before they
    // are first used.
    tNmk27 = AddTable(QStringLiteral("tNmk27"), QString(), QStringLiteral("PRVNR"), kTagNotOpened);
    tGenTab = AddTable(QStringLiteral("tGenTab"), QStringLiteral("NMK21.DBF"), kSampleOrder, kTagNotOpened);
    tNmkjrFind = AddTable(QStringLiteral("tNmkjrFind"), QStringLiteral("NMKJR.DBF"), QStringLiteral("NMKJR1"));
    tNMk60 = AddTable(QStringLiteral("tNMk60"), QStringLiteral("NMK60.DBF"), QStringLiteral("NMK60"));

    tOppsett->addCalculatedField(QStringLiteral("OppsettKode"), FieldType::String, 2);
    tOppsett->addCalculatedField(QStringLiteral("OppsettNavn"), FieldType::String, 30);
    tOppsett->addCalculatedField(QStringLiteral("Materialkode"), FieldType::String, 4);
    tOppsett->setHandler(DataSetEvent::OnCalcFields, [this](DataSet& ds) { tOppsettCalcFields(ds); });
    tOppsett->setFilterHandler([this](DataSet& ds) { return tOppsettFilterRecord(ds); });

    tNmkAar->setHandler(DataSetEvent::AfterInsert, [this](DataSet& ds) { tNmkAarAfterInsert(ds); });
    tNmkAar->setHandler(DataSetEvent::BeforePost, [this](DataSet& ds) { tNmkAarBeforePost(ds); });
    tNmkAar->setHandler(DataSetEvent::AfterPost, [this](DataSet& ds) { tNmkAarAfterPost(ds); });
    tNmkAar->setHandler(DataSetEvent::AfterDelete, [this](DataSet&) { tNmkAarAfterDelete(); });
}

void TdmEdtProver::DataModuleCreate()
{
    // The set-ups open already as the code records of their kind.
    tOppsett->setQuery(QStringLiteral("T=\"G\""));
    TdmSemaphor::DataModuleCreate();
}

bool TdmEdtProver::FindPlace(const QString& rekv, const QString& sted)
{
    if (rekv.trimmed().isEmpty() || sted.trimmed().isEmpty() || !tNMk60->active())
        return false;
    // The key is rekv padded to six and sted padded to two. A blank part or a closed table answers
    // false without a seek.
    return tNMk60->findKey(PadRight(rekv, 6) + PadRight(sted, 2), true);
}

bool TdmEdtProver::InYearTable() const
{
    // A file whose name contains NMK21 is the general sample file. Any other name counts as a year
    // table, and only year tables get results in NMK27.
    return !QFileInfo(tNmkAar->tableName()).fileName().contains(QStringLiteral("NMK21"), Qt::CaseInsensitive);
}

// ---------------------------------------------------------------- new samples

void TdmEdtProver::tNmkAarAfterInsert(DataSet& sample)
{
    sample.field(QStringLiteral("TATTDATO")).setValue(zv::sys::Clock::current().today());
    // The time taken repeats the time of the last sample stored through this module, so a run of
    // samples shares one time. Before the first post, it is the current time.
    SetFieldValue(sample, "TATTKL", lastTakenTime_.isEmpty() ? Now() : lastTakenTime_);
}

void TdmEdtProver::tNmkAarBeforePost(DataSet& sample)
{
    TSampleAnswers row;
    for (int i = 0; i < kAnalysisSlots; ++i) {
        row.Codes[size_t(i)] = FieldText(sample, AnalysisFieldName(i).toLatin1().constData());
        row.Answers[size_t(i)] = FieldText(sample, AnswerFieldName(i).toLatin1().constData());
    }
    if (const QStringList orphans = AnswersWithoutAnalysis(row); !orphans.isEmpty()) {
        zv::sys::Dialogs::current().warning(QStringLiteral("Svar uten analysekode kan ikke lagres (")
                                                + orphans.join(QStringLiteral(", "))
                                                + QStringLiteral(").\rVelg analysen til svaret, eller slett svaret."),
                                            QStringLiteral("Lagre data"));
        throw zv::db::Abort();
    }
    // Only new rows are numbered, so an edited sample keeps its numbers and key.
    if (sample.state() == DataSetState::Insert)
        NumberNewSample(sample);
}

// The sample's number is the series' next when it is stored, so two
// workstations adding samples to one series never share a number; a
// further set-up row keeps the number of its sample.
void TdmEdtProver::NumberNewSample(DataSet& sample)
{
    // Any failure after the semaphore is taken releases it before the exception goes on, so an
    // aborted post does not keep it held.
    HoldSemaphoreForPost(sample);
    try {
        // A blank PARNR is taken as "0", the sample's first row. Only first rows draw a new sample
        // number, while further rows keep the PRVNR copied into them.
        if (FieldText(sample, "PARNR").trimmed().isEmpty())
            SetFieldValue(sample, "PARNR", QStringLiteral("0"));
        if (FieldText(sample, "PARNR") == QLatin1String("0")) {
            const QString last = LastSampleNumber(SeriesKeyOf(sample));
            const QString prvnr = NextSampleNumber(last);
            // The check runs on the number about to be given, and the warning reports the series'
            // last number with one more sample asked for.
            if (prvnr.trimmed().toInt() > kMaxSeriesSamples) {
                zv::sys::Dialogs::current().warning(SeriesFullText(last.trimmed().toInt(), 1), QStringLiteral("Lagre data"));
                throw zv::db::Abort();
            }
            SetFieldValue(sample, "PRVNR", prvnr);
            SetFieldValue(sample, "PRONR", SampleCharacter(prvnr, tNmkAar->codePage()));
        }
        QString key;
        // Every row, first or set-up, gets its own PK_PROVE.
        NextKey(*tNmkAar, QStringLiteral("PK_PROVE"), key, true, QStringLiteral("PK_PROVE"));
        SetFieldValue(sample, "PK_PROVE", key);
    } catch (...) {
        Semaphore().Release();
        throw;
    }
}

void TdmEdtProver::PointGenTab()
{
    // While tGenTab already points at tNmkAar's file, it is only refreshed. Otherwise it is
    // reopened on tNmkAar's database and table, in sample order.
    if (tGenTab->active() && tGenTab->tableName() == tNmkAar->tableName()) {
        tGenTab->refresh();
        return;
    }
    tGenTab->close();
    tGenTab->setDatabaseName(tNmkAar->databaseName());
    tGenTab->setTableName(tNmkAar->tableName());
    tGenTab->setIndexName(kSampleOrder);
    tGenTab->open();
}

QString TdmEdtProver::LastSampleNumber(const QString& seriesKey)
{
    try {
        PointGenTab();
        tGenTab->setScope(seriesKey, seriesKey);
        tGenTab->last();
        // The last record in the scope holds the series' highest PRVNR. An empty series or a blank
        // number gives "  0".
        const QString last = tGenTab->isEmpty() ? QString() : FieldText(*tGenTab, "PRVNR");
        tGenTab->clearScope();
        return last.trimmed().isEmpty() ? QStringLiteral("  0") : last;
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("TdmEdtProver.LastSampleNumber"), e);
        return QStringLiteral("  0");
    }
}

// ---------------------------------------------------------------- copies

// The rows of a sample (PAAR+JRNLNR+PRVNR), field by field, in PARNR order.
QList<QHash<QString, QVariant>> TdmEdtProver::SampleRows(const QString& sampleKey)
{
    QList<QHash<QString, QVariant>> rows;
    PointGenTab();
    tGenTab->setScope(sampleKey, sampleKey);
    for (tGenTab->first(); !tGenTab->eof(); tGenTab->next()) {
        QHash<QString, QVariant> row;
        // Names are upper-cased so AppendCopy can match fields whatever their case.
        for (const zv::db::Field* f : tGenTab->dataFields())
            row.insert(f->name().toUpper(), f->value());
        rows << row;
    }
    tGenTab->clearScope();
    return rows;
}

// A new row with the fields of `row` but its keys, the number fields of the
// series and the answers; `stamp` gives the rest, then the row is stored.
uint32_t TdmEdtProver::AppendCopy(const QHash<QString, QVariant>& row,
                                  const std::function<void(DataSet&)>& stamp)
{
    static const QStringList keys{QStringLiteral("PAAR"),  QStringLiteral("JRNLNR"), QStringLiteral("PRVNR"),
                                  QStringLiteral("PARNR"), QStringLiteral("PRONR"),  QStringLiteral("PK_PROVE")};
    tNmkAar->append();
    try {
        for (zv::db::Field* f : tNmkAar->dataFields()) {
            const QString name = f->name().toUpper();
            // Keys, numbers and every field whose name starts with SV are left out, as is any
            // field the source row lacks.
            if (keys.contains(name) || name.startsWith(QStringLiteral("SV")) || !row.contains(name))
                continue;
            f->setValue(row.value(name));
        }
        // PAAR and JRNLNR are copied so the copy stays in the same series.
        SetFieldValue(*tNmkAar, "PAAR", row.value(QStringLiteral("PAAR")));
        SetFieldValue(*tNmkAar, "JRNLNR", row.value(QStringLiteral("JRNLNR")));
        stamp(*tNmkAar);
        // post() runs tNmkAarBeforePost, so a copy with PARNR "0" draws the series' next number
        // and every copy draws a new PK_PROVE.
        tNmkAar->post();
    } catch (...) {
        // On a failure the half-made record is cancelled, so tNmkAar is not left in insert.
        if (tNmkAar->editing())
            tNmkAar->cancel();
        throw;
    }
    // The value is the record number of the copy just stored.
    return tNmkAar->recNo();
}

uint32_t TdmEdtProver::GenerateSamples(const QString& seriesKey, const QString& prvnr, int times)
{
    // The sample key is the series key plus the last three characters of prvnr.
    const QList<QHash<QString, QVariant>> rows = SampleRows(seriesKey + RightPos(prvnr, 3));
    // The whole batch fits, or none of it is made.
    const int highest = LastSampleNumber(seriesKey).trimmed().toInt();
    // A sample with no rows makes nothing and is not checked against the limit.
    if (!rows.isEmpty() && highest + times > kMaxSeriesSamples)
        throw TZvError(SeriesFullText(highest, times));
    uint32_t last = 0;
    // Each copy repeats all of the sample's rows with PARNR renumbered 0, 1 and on. Row 0 gets a
    // new number in BeforePost, and that number is read back so the copy's further rows share it.
    for (int copy = 0; copy < times && !rows.isEmpty(); ++copy) {
        QString number;
        for (int i = 0; i < rows.size(); ++i) {
            last = AppendCopy(rows[i], [&](DataSet& sample) {
                SetFieldValue(sample, "PARNR", QString::number(i));
                if (i > 0) {
                    SetFieldValue(sample, "PRVNR", number);
                    SetFieldValue(sample, "PRONR", SampleCharacter(number, tNmkAar->codePage()));
                }
            });
            if (i == 0)
                number = FieldText(*tNmkAar, "PRVNR");
        }
    }
    // The value is the record number of the last row stored, or 0 when nothing was made.
    return last;
}

uint32_t TdmEdtProver::AddSetupRow()
{
    const QString sampleKey = SeriesKeyOf(*tNmkAar) + RightPos(FieldText(*tNmkAar, "PRVNR"), 3);
    const QList<QHash<QString, QVariant>> rows = SampleRows(sampleKey);
    // next is one above the highest PARNR among the sample's rows, so rows 0, 1 and 3 give 4.
    int next = 0;
    for (const QHash<QString, QVariant>& row : rows)
        next = std::max(next, row.value(QStringLiteral("PARNR")).toString().toInt() + 1);
    QHash<QString, QVariant> current;
    for (const zv::db::Field* f : tNmkAar->dataFields())
        current.insert(f->name().toUpper(), f->value());
    // The current row is copied with its own PRVNR and PRONR and a PARNR other than "0", so
    // BeforePost does not renumber it. Its analysis codes are cleared here, and AppendCopy already
    // drops the answers.
    return AppendCopy(current, [&](DataSet& sample) {
        SetFieldValue(sample, "PRVNR", current.value(QStringLiteral("PRVNR")));
        SetFieldValue(sample, "PRONR", current.value(QStringLiteral("PRONR")));
        SetFieldValue(sample, "PARNR", QString::number(next));
        for (int i = 0; i < kAnalysisSlots; ++i)
            sample.field(AnalysisFieldName(i)).setValue(QString());
    });
}

// ---------------------------------------------------------------- results

void TdmEdtProver::tNmkAarAfterPost(DataSet& sample)
{
    // This time is remembered for the next new sample's TATTKL.
    lastTakenTime_ = FieldText(sample, "TATTKL");
    if (!InYearTable())
        return;
    // Each slot with both a code and an answer is added or updated in the result file. Slots whose
    // answer is empty are not removed here.
    const TSampleAnswers row = CurrentAnalyses();
    for (int i = 0; i < kAnalysisSlots; ++i)
        if (!row.Codes[size_t(i)].trimmed().isEmpty() && !row.Answers[size_t(i)].trimmed().isEmpty())
            WriteResult(row.Codes[size_t(i)], row.Answers[size_t(i)], false);
    // The change is logged against the series' PK_SERIE, and a missing journal card throws from
    // SeriesKeyOfSample.
    LogChange(SeriesKeyOfSample(), QStringLiteral("E"));
}

void TdmEdtProver::OpenResults(const QString& paar)
{
    // There is one result file per year, so PAAR "24" gives NMK2724.DBF.
    const QString file = QStringLiteral("NMK27") + paar + QStringLiteral(".DBF");
    if (tNmk27->active() && tNmk27->tableName().compare(file, Qt::CaseInsensitive) == 0) {
        tNmk27->refresh();
        return;
    }
    tNmk27->close();
    tNmk27->setDatabaseName(tNmkAar->databaseName());
    tNmk27->setTableName(file);
    tNmk27->setIndexName(QStringLiteral("PRVNR"));
    tNmk27->open();
}

void TdmEdtProver::WriteResult(const QString& analysisCode, const QString& answer, bool remove)
{
    const QString paar = FieldText(*tNmkAar, "PAAR");
    OpenResults(paar);
    // The key is the year padded to two, the journal number to four, the sample number to three
    // and the analysis code to four.
    const QString key = PadRight(paar, 2) + PadRight(FieldText(*tNmkAar, "JRNLNR"), 4)
                        + PadRight(FieldText(*tNmkAar, "PRVNR"), 3) + PadRight(analysisCode, 4);
    const bool found = tNmk27->findKey(key, true);
    if (remove) {
        if (found)
            tNmk27->deleteRecord();
        return;
    }
    if (found) {
        // An existing result is updated and keeps its PK_US, and only a new result draws a key.
        tNmk27->edit();
    } else {
        tNmk27->append();
        SetFieldValue(*tNmk27, "PAAR", paar);
        SetFieldValue(*tNmk27, "JRNLNR", FieldText(*tNmkAar, "JRNLNR"));
        SetFieldValue(*tNmk27, "PRVNR", FieldText(*tNmkAar, "PRVNR"));
        SetFieldValue(*tNmk27, "ANALYSE", analysisCode);
    }
    try {
        SetFieldValue(*tNmk27, "SVAR", answer);
        tNmk27->field(QStringLiteral("SVARDATO")).setValue(zv::sys::Clock::current().today());
        if (!found) {
            QString id;
            NextKey(*tNmk27, QStringLiteral("PK_US"), id, true, QStringLiteral("PK_US"));
            SetFieldValue(*tNmk27, "PK_US", id);
        }
        tNmk27->post();
    } catch (...) {
        // On a failure the pending result is cancelled so tNmk27 is not left in edit.
        if (tNmk27->editing())
            tNmk27->cancel();
        throw;
    }
}

QString TdmEdtProver::SeriesKeyOfSample()
{
    tNmkjrFind->refresh();
    const QString paar = FieldText(*tNmkAar, "PAAR");
    // A sample with no journal card for its year and number raises TZvError.
    if (!tNmkjrFind->findKey(SeriesOrderKey(paar, PadRight(FieldText(*tNmkAar, "JRNLNR"), 4)), true))
        throw TZvError(QStringLiteral("Kunne ikke finne et journalkort til denne prøven!"));
    return FieldText(*tNmkjrFind, "PK_SERIE");
}

// ---------------------------------------------------------------- delete

void TdmEdtProver::TableBeforeDelete(TableDataSet& table)
{
    // The base rules run first and may refuse the delete before anything here happens.
    TdmSemaphor::TableBeforeDelete(table);
    if (&table != tNmkAar)
        return;
    // The set-up rows are collected while tNmkAar is still on the sample. A row that cannot be
    // locked aborts the delete here, before any result is removed.
    CollectSetupRows();
    if (InYearTable()) {
        const TSampleAnswers row = CurrentAnalyses();
        for (int i = 0; i < kAnalysisSlots; ++i)
            if (!row.Codes[size_t(i)].trimmed().isEmpty())
                WriteResult(row.Codes[size_t(i)], QString(), true);
    }
    try {
        LogChange(SeriesKeyOfSample(), QStringLiteral("D"));
    } catch (const TZvError& e) {
        // A sample whose series is gone may still be cleared away.
        TraceFailure(QStringLiteral("TdmEdtProver.BeforeDelete"), e);
    }
}

// A sample's first row (PARNR "0") is the sample: its further set-up rows
// go with it. Each of them must be free to delete before the sample goes,
// so that the delete is refused whole rather than leaving rows behind.
void TdmEdtProver::CollectSetupRows()
{
    setupRowsToDelete_.clear();
    // Only a first row takes its set-up rows along, so deleting a set-up row deletes that row
    // alone.
    if (FieldText(*tNmkAar, "PARNR") != QLatin1String("0"))
        return;
    const QString sampleKey = SeriesKeyOf(*tNmkAar) + RightPos(FieldText(*tNmkAar, "PRVNR"), 3);
    std::vector<uint32_t> rows;
    PointGenTab();
    tGenTab->setScope(sampleKey, sampleKey);
    for (tGenTab->first(); !tGenTab->eof(); tGenTab->next())
        if (FieldText(*tGenTab, "PARNR") != QLatin1String("0"))
            rows.push_back(tGenTab->recNo());
    tGenTab->clearScope();
    // Each row is locked and at once unlocked, which only shows that no one else holds it. The
    // rows themselves are deleted in tNmkAarAfterDelete.
    for (const uint32_t row : rows) {
        if (!tGenTab->lockRecord(row)) {
            zv::sys::Dialogs::current().message(QStringLiteral("Prøven slettes ikke: et oppsett av den er i bruk.\r")
                                                + tGenTab->lockedRecordText(row));
            throw zv::db::Abort();
        }
        tGenTab->unlockRecord(row);
    }
    // The list is kept only when every row passed the lock test.
    setupRowsToDelete_ = rows;
}

void TdmEdtProver::tNmkAarAfterDelete()
{
    // Each deleteRecord below fires the delete handlers again for a set-up row. Taking the list
    // out first, together with CollectSetupRows skipping rows whose PARNR is not "0", keeps those
    // nested calls from repeating any row.
    const std::vector<uint32_t> rows = std::exchange(setupRowsToDelete_, {});
    for (const uint32_t row : rows) {
        // The rows are reached by record number, as tGenTab found them in the same file.
        tNmkAar->gotoRecNo(row);
        tNmkAar->deleteRecord();
    }
}

// ---------------------------------------------------------------- analyses

TSampleAnswers TdmEdtProver::CurrentAnalyses() const
{
    TSampleAnswers row;
    for (int i = 0; i < kAnalysisSlots; ++i) {
        row.Codes[size_t(i)] = tNmkAar->field(AnalysisFieldName(i)).asString();
        row.Answers[size_t(i)] = tNmkAar->field(AnswerFieldName(i)).asString();
    }
    return row;
}

void TdmEdtProver::SetAnalyses(const TSampleAnswers& row)
{
    for (int i = 0; i < kAnalysisSlots; ++i) {
        zv::db::Field& code = tNmkAar->field(AnalysisFieldName(i));
        zv::db::Field& answer = tNmkAar->field(AnswerFieldName(i));
        // Only values that differ are written, so a row equal to the current one leaves every
        // field untouched.
        if (code.asString() != row.Codes[size_t(i)])
            code.setValue(row.Codes[size_t(i)]);
        if (answer.asString() != row.Answers[size_t(i)])
            answer.setValue(row.Answers[size_t(i)]);
    }
}

// ---------------------------------------------------------------- set-ups

QStringList TdmEdtProver::SetupAnalyses(const QString& material, const QString& setup, QStringList* missing)
{
    if (setup.trimmed().isEmpty() || !tKoder->active())
        return {};
    QStringList codes;
    // The set-up keys are tried in the order SetupRecordKeys gives them, and the first record
    // found gives the codes. When none is found, the list is empty.
    for (const QString& key : SetupRecordKeys(material, setup))
        if (tKoder->findKey(key, true)) {
            codes = TAnalysisSetup(FieldText(*tKoder, "TEKST"), FieldText(*tKoder, "PLSU")).AnalysisCodes();
            break;
        }
    // Without `missing`, the codes are returned unchecked. With it, each code is sought as "E"
    // plus the code padded to six, and only the codes found are returned.
    if (!missing)
        return codes;
    QStringList found;
    for (const QString& code : codes) {
        if (tKoder->findKey(QStringLiteral("E") + PadRight(code.trimmed(), 6), true))
            found << code;
        else
            *missing << code;
    }
    return found;
}

void TdmEdtProver::FilterSetups(const QString& material)
{
    setupMaterial_ = material;
    // Turning the filter off and on makes tOppsett apply tOppsettFilterRecord again with the new
    // material.
    tOppsett->setFiltered(false);
    tOppsett->setFiltered(true);
}

void TdmEdtProver::tOppsettCalcFields(DataSet& setup)
{
    // A set-up's KODE is four characters of material and then two of set-up code. For example,
    // "AB12X1" gives material "AB12" and set-up "X1".
    const QString kode = PadRight(FieldText(setup, "KODE"), 6);
    const QString code = kode.mid(4, 2);
    QString name;
    if (tKoder->active()) {
        // The name is sought on tKoder, which other methods keep positioned, so its record is
        // restored afterwards. An empty table gives 0 and nothing is restored.
        const uint32_t at = tKoder->isEmpty() ? 0 : tKoder->recNo();
        if (tKoder->findKey(QStringLiteral("J") + PadRight(code.trimmed(), 6), true))
            name = FieldText(*tKoder, "TEKST");
        if (at)
            tKoder->gotoRecNo(at);
    }
    SetFieldValue(setup, "OppsettKode", code);
    SetFieldValue(setup, "OppsettNavn", name);
    SetFieldValue(setup, "Materialkode", kode.left(4));
}

// The set-ups of the sample's material, of its group (its first two
// characters), and those for every material.
bool TdmEdtProver::tOppsettFilterRecord(DataSet& setup)
{
    const QString kode = PadRight(FieldText(setup, "KODE"), 6);
    const QString material = PadRight(setupMaterial_.left(4), 4);
    const QString part = kode.left(4);
    // For material "AB12", the set-ups kept are those with material part "AB12", "AB" followed by
    // two spaces, or all blanks.
    return part == material || part == material.left(2) + QStringLiteral("  ") || part.trimmed().isEmpty();
}
