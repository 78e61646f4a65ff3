/*
 * Builds and edits a work list: a table named by ListFile(), with one row per NMK21 sample whose
 * material matches the definition. Each ARB1n field holds the definition's analysis code for
 * column n, and each SRV1n field holds the sample's answer. OpenList opens an existing list
 * shared. BuildList reopens it exclusively, empties and refills it, and leaves it open shared.
 * ListRows, ColumnTitles and StaleText read it against the definition's present codes. SetResult
 * writes a typed answer to both the sample and the list row while holding both record locks.
 */
#include "zvdmEdtArbList.h"

#include "LabListFields.h"
#include "LabTables.h"
#include "SeriesCompleteness.h"
#include "SeriesNumbering.h"

#include "core/ServerWork.h"
#include "core/uGlobals.h"
#include "core/zvTableConst.h"

#include "db/TableDataSet.h"
#include "sys/Folders.h"

#include <QHash>

using zv::db::TableDataSet;

namespace {

const QString kBusy = QStringLiteral("Arbeidslisten er i bruk av noen andre!");

QString ListField(const char* prefix, int column)
{
    // Column numbers start at 1 and map to fields from 11 up: ListField("ARB", 1) is "ARB11" and
    // ListField("SRV", 5) is "SRV15".
    return QString::fromLatin1(prefix) + QString::number(10 + column);
}

// A field's text as stored, trailing blanks dropped (the tables' own compare).
QString Stored(const zv::db::DataSet& t, const QString& field)
{
    QString text = t.field(field).asString();
    // Only trailing blanks are removed, so "AB  " becomes "AB" but " AB" stays as it is.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

} // namespace

QString TWorkListRow::SampleKey() const
{
    // The same key BuildList uses for rowOf, and the key HasSample seeks in tNmk21: PAAR, JRNLNR,
    // PRVNR and PARNR padded to widths 2, 4, 3 and 1.
    return PadRight(Paar, 2) + PadRight(JrnlNr, 4) + PadRight(PrvNr, 3) + PadRight(ParNr, 1);
}

TdmEdtArbList::TdmEdtArbList(QObject* owner) : TdmBrwArbList(owner)
{
    setObjectName(QStringLiteral("dmEdtArbList"));
    // The list table has no file name until OpenList or BuildList sets one from ListFile().
    tNmkArb = AddTable(QStringLiteral("tNmkArb"), QString(), QString(), kTagNotOpened);
    tNmk21 = AddTable(QStringLiteral("tNmk21"), QStringLiteral("NMK21.DBF"), QStringLiteral("PRVNR"));
    tNmkjr = AddTable(QStringLiteral("tNmkjr"), QStringLiteral("NMKJR.DBF"), QStringLiteral("NMKJR1"));
    tNmkAdr = AddTable(QStringLiteral("tNmkAdr"), QStringLiteral("NMKADR.DBF"), QStringLiteral("NMKADR"));
    tNmk50 = AddTable(QStringLiteral("tNmk50"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    tFind = AddTable(QStringLiteral("tFind"), QStringLiteral("NMKADEF.DBF"));
    for (TableDataSet* t : {tNmkArb, tNmk21})
        t->setOemTranslate(true);
}

QString TdmEdtArbList::Definition(const char* field) const
{
    return RecordText(tNmkADef, field);
}

bool TdmEdtArbList::OpenList()
{
    // The table is reopened without exclusive use, so an open left exclusive does not carry over.
    // A blank or missing file gives false with the table closed.
    tNmkArb->close();
    tNmkArb->setExclusive(false);
    const QString file = ListFile();
    if (file.isEmpty() || !HasTable(file))
        return false;
    tNmkArb->setTableName(file);
    tNmkArb->open();
    return true;
}

std::vector<TWorkListRow> TdmEdtArbList::ListRows()
{
    std::vector<TWorkListRow> rows;
    if (!tNmkArb->active())
        return rows;
    tNmkArb->refresh();
    // The rows as the list shows them, gone to one by one: on the server
    // they come with the list, not a round trip a step.
    for (const zv::db::Bookmark b : tNmkArb->bookmarks()) {
        tNmkArb->gotoRecNo(b);
        TWorkListRow row;
        // The record number is kept so SetResult can lock and revisit this row.
        row.RecNo = tNmkArb->recNo();
        row.Paar = FieldText(*tNmkArb, "PAAR");
        row.JrnlNr = FieldText(*tNmkArb, "JRNLNR");
        row.PrvNr = FieldText(*tNmkArb, "PRVNR");
        row.ParNr = FieldText(*tNmkArb, "PARNR");
        row.Referanse = FieldText(*tNmkArb, "REFERANSE");
        for (int n = 0; n < kWorkListColumns; ++n) {
            // Index n holds column n+1, with trailing blanks dropped, so the codes compare equal
            // to the blank-trimmed codes SetResult derives.
            row.Arb[size_t(n)] = Stored(*tNmkArb, ListField("ARB", n + 1));
            row.Srv[size_t(n)] = Stored(*tNmkArb, ListField("SRV", n + 1));
        }
        rows.push_back(row);
    }
    return rows;
}

std::array<QString, kWorkListColumns> TdmEdtArbList::ColumnTitles()
{
    std::array<QString, kWorkListColumns> titles;
    // The columns' codes are sought at once (on the server in one round
    // trip), then one by one from what came.
    const std::array<QString, kWorkListColumns> codes = DefinitionCodes();
    QVariantList keys;
    for (const QString& code : codes)
        if (!code.trimmed().isEmpty())
            keys << QStringLiteral("E") + PadRight(code, 6);
    tNmk50->prefetchKeys(keys, true);
    for (int n = 0; n < kWorkListColumns; ++n) {
        const QString& code = codes[size_t(n)];
        // A column with a blank code or a code missing from NMK50 keeps an empty title.
        if (code.trimmed().isEmpty())
            continue;
        if (tNmk50->findKey(QStringLiteral("E") + PadRight(code, 6), true))
            titles[size_t(n)] = WorkListColumnTitle(PadRight(code, 4), FieldText(*tNmk50, "TEKST"), FieldText(*tNmk50, "PLSU"));
    }
    return titles;
}

std::array<QString, kWorkListColumns> TdmEdtArbList::DefinitionCodes() const
{
    std::array<QString, kWorkListColumns> codes;
    for (int n = 0; n < kWorkListColumns; ++n)
        codes[size_t(n)] = Definition(ListField("ARB", n + 1).toLatin1().constData());
    return codes;
}

std::vector<int> TdmEdtArbList::StaleColumns(const std::vector<TWorkListRow>& rows) const
{
    std::vector<std::array<QString, kWorkListColumns>> codes;
    codes.reserve(rows.size());
    for (const TWorkListRow& row : rows)
        codes.push_back(row.Arb);
    // WorkListStaleColumns returns column numbers starting at 1, as StaleText's column - 1 shows.
    return WorkListStaleColumns(DefinitionCodes(), codes);
}

QString TdmEdtArbList::StaleText(const std::vector<TWorkListRow>& rows) const
{
    const std::vector<int> stale = StaleColumns(rows);
    if (stale.empty())
        return {};
    const std::array<QString, kWorkListColumns> wanted = DefinitionCodes();
    QStringList columns;
    for (const int column : stale) {
        QString made;
        // The code the list was made with is taken from the first row that has one in that column.
        // A column the definition now leaves blank is reported as "tom".
        for (const TWorkListRow& row : rows)
            if (!row.Arb[size_t(column - 1)].trimmed().isEmpty()) {
                made = row.Arb[size_t(column - 1)].trimmed();
                break;
            }
        const QString now = wanted[size_t(column - 1)].trimmed();
        columns << QStringLiteral("analyse %1 er %2 i listen, men %3 i arbeidslisten")
                       .arg(column)
                       .arg(made, now.isEmpty() ? QStringLiteral("tom") : now);
    }
    return QStringLiteral("Arbeidslisten ble laget med andre analyser enn arbeidslisten har nå (")
           + columns.join(QStringLiteral("; "))
           + QStringLiteral(").\rResultater kan ikke skrives inn før listen er laget på nytt med «Lag ny liste».");
}

// ---------------------------------------------------------------- building a list

void TdmEdtArbList::CreateListTable(const QString& file)
{
    // On the server the list is made there.
    if (ServerMode) {
        // On the server nothing is created here. A file missing there gives MissingOnServerText's
        // message as the error.
        const QString onServer = MissingOnServerText({file});
        if (!onServer.isEmpty())
            throw TZvError(onServer);
        return;
    }
    // Both the create and the file's presence afterwards must succeed, or the error names the
    // file.
    if (!EnsureLabTable(GetDataPath(), file) || zv::sys::Folders::findFile(GetDataPath(), file).isEmpty())
        throw TZvError(QStringLiteral("Kunne ikke lage arbeidslisten ") + file + QStringLiteral(" i dataområdet."));
}

// The addressee's name and the sample's reference, for the sample on tNmk21.
QString TdmEdtArbList::SeriesReference()
{
    const QString reference = FieldText(*tNmk21, "REFERANSE");
    QString name;
    // The series is found by PAAR and JRNLNR, and its REKV padded to 6 then gives the addressee.
    // Without a name, only the sample's reference is returned, trimmed.
    if (tNmkjr->findKey(SeriesOrderKey(FieldText(*tNmk21, "PAAR"), PadRight(FieldText(*tNmk21, "JRNLNR"), 4)), true)) {
        const QString rekv = FieldText(*tNmkjr, "REKV");
        if (!rekv.trimmed().isEmpty() && tNmkAdr->findKey(PadRight(rekv, 6), true))
            name = FieldText(*tNmkAdr, "NAVN").trimmed();
    }
    return name.isEmpty() ? reference.trimmed() : WorkListReference(name, reference);
}

int TdmEdtArbList::BuildList()
{
    const QString file = ListFile();
    // A definition code that yields no file name stops the build before the table is touched.
    if (file.isEmpty())
        throw TZvError(QStringLiteral("Koden «") + Definition("KODE").trimmed()
                       + QStringLiteral("» kan ikke gi navn til en arbeidsliste i dataområdet. "
                                        "Bruk bare bokstaver og sifre."));
    tNmkArb->close();
    tNmkArb->setExclusive(false);
    if (!HasTable(file))
        CreateListTable(file);
    // On the server the exclusive open below is the check.
    TCheckDll& dll = CheckDll();
    // Locally, the check library reports whether anyone else has the file open. On the server the
    // exclusive open below fails instead.
    if (!ServerMode && dll.loaded && dll.AmAlone
        && !dll.AmAlone(zv::sys::Folders::findFile(GetDataPath(), file).toStdString().c_str()))
        throw TZvError(kBusy);

    std::array<QString, kWorkListColumns> codes;
    for (int n = 0; n < kWorkListColumns; ++n)
        codes[size_t(n)] = Definition(ListField("ARB", n + 1).toLatin1().constData());
    const QString material = Definition("MATERIALE");

    // On every exit from BuildList, normal or by exception, the list is closed and reopened
    // shared. A failed reopen is swallowed so the first error is the one that reaches the caller.
    struct Reopen {
        TableDataSet& t;
        ~Reopen()
        {
            t.close();
            t.setExclusive(false);
            try {
                t.open();
            } catch (const std::exception&) {
                // The caller reports the failure that brought us here.
            }
        }
    } reopen{*tNmkArb};
    tNmkArb->setTableName(file);
    tNmkArb->setExclusive(true);
    try {
        tNmkArb->open();
    } catch (const std::exception&) {
        throw TZvError(kBusy);
    }
    // The exclusive open lets the list be emptied without other users seeing a half-built list.
    tNmkArb->zap();

    QHash<QString, uint32_t> rowOf;
    tNmk21->refresh();
    tNmkjr->refresh();
    for (tNmk21->first(); !tNmk21->eof(); tNmk21->next()) {
        if (!MaterialMatches(material, FieldText(*tNmk21, "MATERIALE")))
            continue;
        std::vector<std::pair<QString, QString>> analyses;
        for (int slot = 0; slot < kAnalysisSlots; ++slot)
            analyses.emplace_back(Stored(*tNmk21, AnalysisFieldName(slot)), Stored(*tNmk21, AnswerFieldName(slot)));
        std::array<std::optional<QString>, kWorkListColumns> answers;
        bool any = false;
        for (int n = 0; n < kWorkListColumns; ++n) {
            QString code = codes[size_t(n)];
            // Trailing blanks are dropped to match the Stored() analysis codes of the sample.
            // Samples answering none of the columns get no row.
            while (code.endsWith(QLatin1Char(' ')))
                code.chop(1);
            answers[size_t(n)] = SampleAnswer(analyses, code);
            any = any || answers[size_t(n)].has_value();
        }
        if (!any)
            continue;
        const QString key = PadRight(FieldText(*tNmk21, "PAAR"), 2) + PadRight(FieldText(*tNmk21, "JRNLNR"), 4)
                            + PadRight(FieldText(*tNmk21, "PRVNR"), 3) + PadRight(FieldText(*tNmk21, "PARNR"), 1);
        // A sample whose key already has a row is merged into it instead of getting a second row.
        if (const auto found = rowOf.constFind(key); found != rowOf.constEnd()) {
            tNmkArb->gotoRecNo(*found);
            tNmkArb->edit();
        } else {
            tNmkArb->append();
            for (int n = 1; n <= kWorkListColumns; ++n)
                SetFieldValue(*tNmkArb, ListField("SRV", n).toLatin1().constData(), QString::fromLatin1(kBlockedCell));
            for (const char* f : {"PAAR", "JRNLNR", "PRVNR", "PRONR", "PARNR", "MATERIALE"})
                SetFieldValue(*tNmkArb, f, tNmk21->field(QString::fromLatin1(f)).asString());
            SetFieldValue(*tNmkArb, "REFERANSE", SeriesReference().left(25));
        }
        for (int n = 0; n < kWorkListColumns; ++n) {
            if (!answers[size_t(n)])
                continue;
            SetFieldValue(*tNmkArb, ListField("SRV", n + 1).toLatin1().constData(), *answers[size_t(n)]);
            SetFieldValue(*tNmkArb, ListField("ARB", n + 1).toLatin1().constData(), codes[size_t(n)]);
        }
        tNmkArb->post();
        rowOf.insert(key, tNmkArb->recNo());
    }
    // The count is of distinct list rows, not of NMK21 records read.
    return int(rowOf.size());
}

// ---------------------------------------------------------------- typed results

bool TdmEdtArbList::CodeInUse(const QString& kode, uint32_t ownRecNo)
{
    const QString code = kode.trimmed().toUpper();
    tFind->refresh();
    // Every definition except the one at ownRecNo is compared, trimmed and upper-cased, so "ab "
    // clashes with "AB".
    for (tFind->first(); !tFind->eof(); tFind->next())
        if (tFind->recNo() != ownRecNo && FieldText(*tFind, "KODE").trimmed().toUpper() == code)
            return true;
    return false;
}

void TdmEdtArbList::TableBeforeDelete(TableDataSet& table)
{
    // The list of a definition being deleted is closed and its exclusive flag cleared before the
    // base class deletes the definition.
    if (&table == tNmkADef) {
        tNmkArb->close();
        tNmkArb->setExclusive(false);
    }
    TdmBrwArbList::TableBeforeDelete(table);
}

bool TdmEdtArbList::HasSample(const QString& key)
{
    tNmk21->refresh();
    // On success tNmk21 stays on the sample, which SetResult reads recNo() from.
    return tNmk21->findKey(key, true);
}

bool TdmEdtArbList::SetResult(const TWorkListRow& row, int column, const QString& value, QString& error)
{
    error.clear();
    if (!tNmkArb->active() || column < 1 || column > kWorkListColumns) {
        error = QStringLiteral("Arbeidslisten er ikke åpen.");
        return false;
    }
    // The column's title is the definition's analysis: the result is that
    // analysis' or nothing.
    QString code = DefinitionCodes()[size_t(column - 1)];
    while (code.endsWith(QLatin1Char(' ')))
        code.chop(1);
    // The column's present code must equal the code the row was made with. Otherwise the
    // stale-list message, or "no such analysis", is returned and nothing is written.
    if (code.isEmpty() || row.Arb[size_t(column - 1)] != code) {
        const QString stale = StaleText({row});
        error = stale.isEmpty() ? QStringLiteral("Denne prøven har ikke analysen ") + code + QLatin1Char('.') : stale;
        return false;
    }
    if (!HasSample(row.SampleKey())) {
        error = QStringLiteral("Fant ikke denne posten i NMK21");
        return false;
    }
    const uint32_t sample = tNmk21->recNo();
    int answerSlot = -1;
    // The slot of the sample holding this analysis, or -1 when the sample no longer has it. In
    // that case only the list cell is written, with the value as given.
    for (int slot = 0; slot < kAnalysisSlots && answerSlot < 0; ++slot)
        if (!code.trimmed().isEmpty() && Stored(*tNmk21, AnalysisFieldName(slot)) == code)
            answerSlot = slot;

    if (!tNmkArb->lockRecord(row.RecNo)) {
        error = tNmkArb->lockedRecordText(row.RecNo);
        return false;
    }
    // The list row is locked first. If the sample cannot be locked, the list row's lock is
    // released before returning.
    if (answerSlot >= 0 && !tNmk21->lockRecord(sample)) {
        error = tNmk21->lockedRecordText(sample);
        tNmkArb->unlockRecord(row.RecNo);
        return false;
    }
    // Releases the list row's lock, and the sample's lock when one was taken, on every exit below.
    struct Unlock {
        TableDataSet& list;
        TableDataSet& samples;
        uint32_t row, sample;
        bool both;
        ~Unlock()
        {
            list.unlockRecord(row);
            if (both)
                samples.unlockRecord(sample);
        }
    } unlock{*tNmkArb, *tNmk21, row.RecNo, sample, answerSlot >= 0};
    // The sample's answer is written first: an answer the rules of the
    // answers refuse leaves the list row and the sample as they were.
    try {
        if (answerSlot >= 0) {
            tNmk21->gotoRecNo(sample);
            tNmk21->edit();
            tNmk21->field(AnswerFieldName(answerSlot)).setValue(value);
            tNmk21->post();
        }
        tNmkArb->gotoRecNo(row.RecNo);
        tNmkArb->edit();
        // The list cell gets the answer read back from the sample after posting, so the list shows
        // what the sample holds.
        SetFieldValue(*tNmkArb, ListField("SRV", column).toLatin1().constData(),
                      answerSlot >= 0 ? tNmk21->field(AnswerFieldName(answerSlot)).asString() : value);
        tNmkArb->post();
    } catch (const zv::db::ValueError& e) {
        // Any edit still open is cancelled, so a refused value leaves neither record changed.
        if (tNmk21->editing()) tNmk21->cancel();
        if (tNmkArb->editing()) tNmkArb->cancel();
        error = e.message();
        return false;
    }
    return true;
}
