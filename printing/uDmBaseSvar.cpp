/*
 * Gathers the data of a laboratory series' answer letter and hands it to a layout through named
 * providers. Print runs the steps in order: the constructor opens the data folder, PrepareSeries
 * reads the series row and picks the sample table (pfil_) and language (lang_), BuildFixedTexts
 * makes the one-row table of translated captions and logos, and Install gives the report the
 * connection and each provider. Most provider tables are computed once in Install. "Us" instead
 * calls Results on the module for each sample, so the module must outlive the report's run.
 * Translations load on first use, and missing captions are added to the language table under a
 * record lock.
 */
#include "uDmBaseSvar.h"

#include "labtext/LabCodeFields.h"
#include "labtext/LabResult.h"
#include "PrintFrame.h"

#include "db/TableDataSet.h"
#include "report/Report.h"
#include "sql/Connection.h"
#include "sql/Error.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QThread>

using zv::report::ColumnType;
using zv::report::DataContext;
using zv::report::DataTable;
using zv::report::ReportError;

namespace {

// The series with its customer (KUNDE, or the requisitioner when KUNDE is
// blank), attention person, requisitioner, sample taker, project and the two
// case officers who sign.
const char* const kSerieSql =
    "SELECT j.pk_serie, j.paar, j.jrnlnr, j.paar + '/' + ALLTRIM(j.jrnlnr) AS serie, j.rekv,"
    " k.navn AS listenavn, k.adresse, k.postnr AS fk_postnr, kp.poststed,"
    " j.besvart AS status, a.navn AS attn,"
    " r.navn AS snavn, r.adresse AS sadr, r.postnr AS spost, rp.poststed AS ssted,"
    " SUBSTR(r.divdata, 43, 1) AS lang, w.tekst AS tattav, l.tekst AS prosjekt, j.prosedyre AS proskd,"
    " j.pdato AS mottatt, j.startdato, j.svardato, j.tekst AS merknad, j.ordre,"
    " s1.tekst AS sbnavn, s1.plsu AS sbstilling, s1.merknad AS sbsign,"
    " s2.tekst AS sb2navn, s2.plsu AS sb2stilling, s2.merknad AS sb2sign,"
    " j.kopitil1, j.kopitil2"
    " FROM nmkjr j"
    " LEFT JOIN nmkadr k ON k.rekv = IIF(EMPTY(j.kunde), j.rekv, j.kunde)"
    " LEFT JOIN nmk52 kp ON kp.postnr = k.postnr"
    " LEFT JOIN nmk54 a ON a.rekv = j.kunde AND a.initial = j.attention"
    " LEFT JOIN nmkadr r ON r.rekv = j.rekv"
    " LEFT JOIN nmk52 rp ON rp.postnr = r.postnr"
    " LEFT JOIN nmk50 w ON w.t = 'W' AND w.kode = j.tattav"
    " LEFT JOIN nmk50 l ON l.t = 'L' AND l.kode = j.oppfolging"
    " LEFT JOIN nmk50 s1 ON s1.t = 'I' AND s1.kode = j.saksbeh"
    " LEFT JOIN nmk50 s2 ON s2.t = 'I' AND s2.kode = j.saksbeh1"
    " WHERE j.pk_serie = ?serie";

// Office name that the layout gets as the single column "kontor" of the DefaultData provider.
const char* const kKontorSql = "SELECT tekst AS kontor FROM nmk50 WHERE t = '*' AND kode = 'KONNAV'";

// The captions of the letter: field of FasteTekster and its Norwegian text.
const struct {
    const char* field;
    const char* text;
} kCaptions[] = {
    {"Overskrift", "Analyseresultater"}, {"ProverFra", "Prøver fra"},   {"LabSerie", "Labserie"},
    {"Side", "Side"},                   {"SistSkrevetUt", "Skrevet ut"}, {"Prove", "Prøve"},
    {"Analyse", "Analyse"},             {"Metode", "Metode"},           {"Benevning", "Benevning"},
    {"Resultat", "Resultat"},           {"Akkr", "Akkred"},             {"TattUt", "Tatt ut"},
    {"Provetaker", "Prøvetaker"},       {"Ordre", "Ordre"},             {"Normer", "Normer"},
    {"Periode", "Analyseperiode"},      {"Mottatt", "Prøvemottak"},     {"Prosedyre", "Uttaksprosedyre"},
    {"Hilsen", "Med vennlig hilsen"},
    // The rest of the letter's own words, so that a letter in another
    // language has none of Norwegian (each at most 70 characters, the width
    // of the language table's texts).
    {"Av", "av"},                       {"Att", "Att.:"},               {"Prosjekt", "Prosjekt"},
    {"Fotnoter", "Fotnoter"},           {"KopiTil", "Kopi til:"},
    {"Forbehold1", "Analyseresultatene gjelder bare de undersøkte prøvene."},
    {"Forbehold2", "Rapporten må ikke gjengis i utdrag uten skriftlig godkjenning."},
};

// Slots 11 to 25 give 15 code/answer pairs. Slot n's code is at kFirstCode + 2*(n-11) with its
// answer one column after, so slot 11 uses columns 2 and 3 and slot 25 uses columns 30 and 31.
constexpr int kFirstSlot = 11;
constexpr int kLastSlot = 25;
// The sample rows read: PRVNR, PARNR, then each slot's code and answer.
constexpr int kFirstCode = 2;

// Looks the column up by name. An unknown column or a row too short for it yields an empty string
// instead of an error.
QString at(const QVariantList& row, const DataTable& t, const char* column)
{
    const int c = t.column(QString::fromLatin1(column));
    return c < 0 ? QString() : row.value(c).toString();
}

// Matches the name case-insensitively against the folder's files and returns the path as spelled
// on disk. An empty result means the file is absent.
QString fileInFolder(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    for (const QString& entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

bool isTableOf(const QString& folder, const QString& table)
{
    // The table name is pasted into SQL text, so it must start with a letter, have at most 8 word
    // characters and have a matching .DBF in the folder. For example, "NMK2024" passes when a file
    // nmk2024.dbf exists.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,7}$"));
    return plain.match(table).hasMatch() && !fileInFolder(folder, table + QStringLiteral(".DBF")).isEmpty();
}

} // namespace

TtDmBaseSvar::TtDmBaseSvar(const QString& title, const QString& dataPath) : title_(title), dataPath_(dataPath)
{
    try {
        // The data folder itself, by absolute path, is the data source; an open error becomes a
        // ReportError naming that folder.
        conn_ = std::make_shared<zv::sql::Connection>(
            zv::sql::Connection::openFolder(QDir(dataPath).absolutePath().toStdString()));
    } catch (const zv::sql::Error& e) {
        throw ReportError(QStringLiteral("Kunne ikke åpne dataområdet %1: %2").arg(dataPath, QString::fromUtf8(e.what())));
    }
}

TtDmBaseSvar::~TtDmBaseSvar() = default;

DataTable TtDmBaseSvar::query(const QString& sql, const QMap<QString, QVariant>& params) const
{
    QMap<QString, QString> values;
    // Every parameter is converted to a string before runSql fills the ?name placeholders; a null
    // QVariant becomes an empty string.
    for (auto it = params.begin(); it != params.end(); ++it)
        values[it.key()] = it.value().toString();
    return zv::report::runSql(*conn_, sql, DataContext({}, &values));
}

void TtDmBaseSvar::PrepareSeries(const QString& seriesKey)
{
    // The key is stored right-aligned in 7 characters.
    serie_ = query(QString::fromLatin1(kSerieSql), {{QStringLiteral("serie"), seriesKey.trimmed().rightJustified(7)}});
    // A key with no series row stops the letter, with the trimmed key in the message.
    if (serie_.rows.empty())
        throw ReportError(QStringLiteral("Fant ikke labserien \"%1\"").arg(seriesKey.trimmed()));
    QVariantList& row = serie_.rows.front();
    const QString status = at(row, serie_, "status").trimmed();
    const QString paar = at(row, serie_, "paar").trimmed();
    // Status "F" reads samples from NMK20 plus the two-character paar, so "24" gives "NMK2024".
    // Any other status, blank included, reads NMK21.
    pfil_ = status == QLatin1String("F") ? QStringLiteral("NMK20") + paar : QStringLiteral("NMK21");
    // The name goes into the statements as a table name: it must be one.
    if (!isTableOf(dataPath_, pfil_))
        throw ReportError(QStringLiteral("Prøvetabellen %1 for labserien %2 finnes ikke i dataområdet")
                              .arg(pfil_, at(row, serie_, "serie")));
    lang_ = at(row, serie_, "lang").trimmed().toUpper();
    // A blank language code becomes "B". The cleaned code is written back into the row, so the
    // layout sees the same code the translations use.
    if (lang_.isEmpty())
        lang_ = QStringLiteral("B");
    row[serie_.column(QStringLiteral("lang"))] = lang_;
    // Each addColumn is matched by an append to the front row, which every reader uses: pfil
    // padded to 7 characters, then an empty prosedyre.
    serie_.addColumn(QStringLiteral("pfil"));
    row.append(pfil_.leftJustified(7));
    serie_.addColumn(QStringLiteral("prosedyre"));
    row.append(QString());
}

// ---- translations

void TtDmBaseSvar::loadLanguage()
{
    // The flag is set before the file check, so a missing language table is not looked for again
    // on every Translate.
    languageLoaded_ = true;
    translations_.clear();
    if (fileInFolder(dataPath_, QStringLiteral("NMKLANG.DBF")).isEmpty())
        return;
    const DataTable t = query(QStringLiteral("SELECT fratext, tiltext FROM nmklang WHERE lang = ?lang ORDER BY fratext"),
                              {{QStringLiteral("lang"), lang_}});
    for (const QVariantList& r : t.rows) {
        const QString from = r.value(0).toString().trimmed().toLower();
        // Keys are trimmed and lower-cased. Because rows come sorted by fratext, the first of
        // several rows that fold to the same key wins.
        if (!translations_.contains(from))
            translations_.insert(from, r.value(1).toString().trimmed());
    }
}

void TtDmBaseSvar::Translate(const QString& text, QString& result, bool fixed)
{
    if (!languageLoaded_)
        loadLanguage();
    // A hit returns the stored translation. A miss returns the text unchanged and, when fixed,
    // also adds it to the language table as a caption.
    const auto found = translations_.constFind(text.trimmed().toLower());
    if (found != translations_.constEnd()) {
        result = found.value();
        return;
    }
    result = text;
    if (fixed)
        addCaption(text);
}

// Adds a caption the language table lacks, under the semaphore record of the
// code table: the lock every workstation takes before it adds keyed rows, so
// two letters printed at once add the caption once. A semaphore held too long
// by another workstation leaves the caption to be added by a later letter.
void TtDmBaseSvar::addCaption(const QString& text)
{
    const QString file = fileInFolder(dataPath_, QStringLiteral("NMKLANG.DBF"));
    // Nothing is added when the language table is missing, the text is blank, or an earlier
    // caption of this letter already found the semaphore busy.
    if (file.isEmpty() || text.trimmed().isEmpty() || semaphoreBusy_)
        return;
    zv::db::TableDataSet semaphore;
    semaphore.setDatabaseName(dataPath_);
    semaphore.setTableName(QStringLiteral("NMK50"));
    semaphore.setIndexName(QStringLiteral("NMK50"));
    // The record the key rules themselves wait for: they leave it be.
    semaphore.setGuarded(false);
    semaphore.open();
    // The semaphore record's key is "h" + "SEMAFO". When it is missing it is appended and searched
    // for again after a refresh, and the caption is skipped if it still cannot be found.
    if (!semaphore.findKey(QStringLiteral("hSEMAFO"), true)) {
        semaphore.append();
        semaphore.field(QStringLiteral("T")).setValue(QStringLiteral("h"));
        semaphore.field(QStringLiteral("KODE")).setValue(QStringLiteral("SEMAFO"));
        semaphore.post();
        semaphore.refresh();
        if (!semaphore.findKey(QStringLiteral("hSEMAFO"), true))
            return;
    }
    const uint32_t recno = semaphore.recNo();
    bool locked = false;
    // Up to 40 tries 25 ms apart, about one second in all, before this letter gives up on adding
    // captions.
    for (int attempt = 0; attempt < 40 && !(locked = semaphore.lockRecord(recno)); ++attempt)
        QThread::msleep(25);
    if (!locked) {
        semaphoreBusy_ = true;   // the other captions of this letter wait for a later one too
        return;
    }
    // Releases the record lock on whichever path leaves the function from here on, including the
    // early return when another workstation has already added the caption.
    struct Unlock {
        zv::db::TableDataSet& table;
        uint32_t recno;
        ~Unlock() { table.unlockRecord(recno); }
    } unlock{semaphore, recno};

    // Another workstation may have added it since the table was read.
    loadLanguage();
    if (translations_.contains(text.trimmed().toLower()))
        return;
    zv::db::TableDataSet lang;
    lang.setDatabaseName(dataPath_);
    lang.setTableName(QStringLiteral("NMKLANG"));
    lang.open();
    // The new row maps the text to itself, so later lookups find it and the letter prints it
    // unchanged.
    lang.append();
    lang.field(QStringLiteral("LANG")).setValue(lang_);
    lang.field(QStringLiteral("FRATEXT")).setValue(text.trimmed());
    lang.field(QStringLiteral("TILTEXT")).setValue(text.trimmed());
    lang.post();
    // Also cached here, so the same caption is not appended twice while this letter is built.
    translations_.insert(text.trimmed().toLower(), text.trimmed());
}

void TtDmBaseSvar::TranslateText(const QString& text, int width, QString& result, bool rightAlign, bool fixed)
{
    Translate(text, result, fixed);
    result = result.trimmed();
    // Width 0 leaves the trimmed translation unpadded. Justifying pads to the width but never
    // truncates, so a longer text keeps its full length.
    if (width > 0)
        result = rightAlign ? result.rightJustified(width) : result.leftJustified(width);
}

void TtDmBaseSvar::FormatAnswer(const QString& text, QString& result)
{
    const QString t = text.trimmed();
    // An answer starting with an ASCII letter is a word and is translated, right-aligned to 11.
    // Anything else, such as "1,5" or "<0.1", is right-aligned to 10 untranslated.
    if (!t.isEmpty() && t.at(0).isLetter() && t.at(0).unicode() < 128)
        TranslateText(t, 11, result, true, false);
    else
        result = t.rightJustified(10);
    // A blank result, from an empty answer or an empty translation, becomes the translated
    // "U.arbeid" at width 10.
    if (result.trimmed().isEmpty())
        TranslateText(QStringLiteral("U.arbeid"), 10, result, true);
}

void TtDmBaseSvar::BuildFixedTexts()
{
    // A single-row table: one column per kCaptions entry in order, then an empty Id, then the two
    // logo pictures. Each addColumn goes with one append, so values line up with columns.
    fixedTexts_ = DataTable();
    QVariantList row;
    for (const auto& c : kCaptions) {
        QString translated;
        TranslateText(QString::fromUtf8(c.text), 0, translated, false);
        fixedTexts_.addColumn(QString::fromLatin1(c.field));
        row.append(translated);
    }
    fixedTexts_.addColumn(QStringLiteral("Id"));
    row.append(QString());
    const QString folder = QDir::toNativeSeparators(QDir(dataPath_).absolutePath()) + QDir::separator();
    const struct {
        const char* field;
        const char* file;
        const char* use;
    } logos[] = {{"NaLogo", "na-logo.bmp", "akkrediteringslogo"}, {"Firmalogo", "firmalogo.bmp", "firmalogo"}};
    for (const auto& logo : logos) {
        fixedTexts_.addColumn(QString::fromLatin1(logo.field), ColumnType::Picture);
        const QString path = fileInFolder(dataPath_, QString::fromLatin1(logo.file));
        QImage image;
        // A missing or unreadable logo only shows a message naming the file expected in the data
        // folder. Its column still gets a null value, so the layout finds every column.
        if (path.isEmpty() || !image.load(path)) {
            zv::printing::showMessage(QStringLiteral("Du må ha filen ") + folder + QString::fromLatin1(logo.file) +
                                      QStringLiteral(" for å kunne bruke ") + QString::fromLatin1(logo.use) +
                                      QStringLiteral(" på svarbrevene!"));
        }
        row.append(image.isNull() ? QVariant() : QVariant(image));
    }
    fixedTexts_.addRow(row);
}

// ---- the row sets

const DataTable& TtDmBaseSvar::sampleRows()
{
    // Read once per module and reused by Results for each sample and by Footnotes. The table name
    // comes from pfil_, which PrepareSeries has checked.
    if (!samples_) {
        // Every set-up row of a sample (PARNR "0", "1", ...), in set-up order.
        QString columns = QStringLiteral("prvnr, parnr");
        for (int n = kFirstSlot; n <= kLastSlot; ++n)
            columns += QStringLiteral(", an%1, sv%1").arg(n);
        const QVariantList& s = serie_.rows.front();
        samples_ = std::make_unique<DataTable>(
            query(QStringLiteral("SELECT %1 FROM %2 WHERE paar = ?paar AND jrnlnr = ?jrnlnr ORDER BY prvnr, parnr")
                      .arg(columns, pfil_),
                  {{QStringLiteral("paar"), at(s, serie_, "paar")}, {QStringLiteral("jrnlnr"), at(s, serie_, "jrnlnr")}}));
    }
    return *samples_;
}

namespace {

// TEKST, PLSU (40 wide) and DIVERSE (30 wide) of the code-table records of a kind.
QMap<QString, QStringList> codesOf(const std::function<DataTable(const QString&)>& run, const QString& kind)
{
    // Keyed by trimmed KODE, with TEKST trimmed. PLSU and DIVERSE keep their spacing and are
    // padded to 40 and 30 characters for TAnalysisCode. A repeated code keeps the last row read.
    QMap<QString, QStringList> map;
    const DataTable t = run(kind);
    for (const QVariantList& r : t.rows)
        map.insert(r.value(0).toString().trimmed(), {r.value(1).toString().trimmed(),
                                                     r.value(2).toString().leftJustified(40),
                                                     r.value(3).toString().leftJustified(30)});
    return map;
}

bool counts(const QString& code)
{
    // Blank codes and codes starting with 98 or 99 are left out of the results, so "9801" is
    // skipped while "1201" counts.
    return !code.isEmpty() && !code.startsWith(QLatin1String("98")) && !code.startsWith(QLatin1String("99"));
}

} // namespace

DataTable TtDmBaseSvar::Results(const DataContext& context)
{
    // Code tables are cached in codes_ by kind, so each kind is queried at most once for all the
    // samples of the letter.
    auto codes = [&](const QString& kind) -> const QMap<QString, QStringList>& {
        if (!codes_.contains(kind))
            codes_.insert(kind, codesOf([&](const QString& k) {
                return query(QStringLiteral("SELECT kode, tekst, plsu, diverse FROM nmk50 WHERE t = ?t"),
                             {{QStringLiteral("t"), k}});
            }, kind));
        return codes_[kind];
    };
    DataTable t;
    for (const char* c : {"prvnr", "kode", "analyse", "benevning", "svarflt", "akkred", "fotkode", "kortmet",
                          "metode", "svar"})
        t.addColumn(QString::fromLatin1(c));
    t.addColumn(QStringLiteral("numsvar"), ColumnType::Number, 2);
    t.addColumn(QStringLiteral("slot"), ColumnType::Number);
    for (const char* c : {"lnormal", "hnormal", "haksept"})
        t.addColumn(QString::fromLatin1(c), ColumnType::Number);
    t.addColumn(QStringLiteral("grense"));
    t.addColumn(QStringLiteral("utenfor"), ColumnType::Logical);

    // Results runs per "Prover" row and scans every sample row with this PRVNR, so a sample with
    // several set-up rows contributes the slots of each.
    const QString prvnr = context.field(QStringLiteral("Prover"), QStringLiteral("prvnr")).toString();
    const DataTable& samples = sampleRows();
    const QMap<QString, QStringList>& analyses = codes(QStringLiteral("E"));
    const QMap<QString, QStringList>& methods = codes(QStringLiteral("Z"));
    for (const QVariantList& s : samples.rows) {
        if (s.value(0).toString() != prvnr)
            continue;
        for (int n = kFirstSlot; n <= kLastSlot; ++n) {
            // For slot 12, the code is column 4 and the answer is column 5.
            const QString code = s.value(kFirstCode + 2 * (n - kFirstSlot)).toString().trimmed();
            if (!counts(code))
                continue;
            const QString answer = s.value(kFirstCode + 1 + 2 * (n - kFirstSlot)).toString();
            // A code missing from table E still prints, with empty text and blank 40- and 30-wide
            // fields passed to TAnalysisCode.
            const QStringList e = analyses.value(code, {QString(), QString(40, QLatin1Char(' ')), QString(30, QLatin1Char(' '))});
            const TAnalysisCode analysis(e.value(1), e.value(2));
            QString svar;
            FormatAnswer(FormatLabResult(answer, false), svar);
            const std::optional<double> number = LabAnswerNumber(answer.trimmed());
            // Values follow the 17 columns added above in order. svarflt holds the raw answer,
            // kortmet the method from the analysis fields, and metode that method code's text from
            // table Z. The limit columns and grense stay empty, and utenfor is false.
            t.addRow({prvnr, code, e.value(0), analysis.Unit().trimmed(), answer,
                      analysis.AccreditedMark(), analysis.Footnote(),
                      analysis.Method().trimmed(), methods.value(analysis.MethodCode()).value(0), svar,
                      number ? QVariant(*number) : QVariant(), double(n), QVariant(), QVariant(), QVariant(), QString(),
                      false});
        }
    }
    return t;
}

DataTable TtDmBaseSvar::Footnotes()
{
    DataTable t;
    t.addColumn(QStringLiteral("kd"));
    t.addColumn(QStringLiteral("tekst"));
    QMap<QString, QStringList> analyses = codesOf([&](const QString& k) {
        return query(QStringLiteral("SELECT kode, tekst, plsu, diverse FROM nmk50 WHERE t = ?t"), {{QStringLiteral("t"), k}});
    }, QStringLiteral("E"));
    QMap<QString, QString> notes;   // footnote code -> text, ordered by code
    for (const QVariantList& s : sampleRows().rows) {
        for (int n = kFirstSlot; n <= kLastSlot; ++n) {
            const QString code = s.value(kFirstCode + 2 * (n - kFirstSlot)).toString().trimmed();
            if (code.isEmpty() || !analyses.contains(code))
                continue;
            const QString kd = TAnalysisCode(analyses[code].value(1), analyses[code].value(2)).Footnote();
            if (kd.isEmpty() || notes.contains(kd))
                continue;
            const DataTable n2 = query(QStringLiteral("SELECT tekst, plsu FROM nmk50 WHERE t = 'N' AND kode = ?kode"),
                                       {{QStringLiteral("kode"), QStringLiteral("A") + kd}});
            if (n2.rows.empty())
                continue;
            // TEKST and PLSU are joined by one space, and the result is trimmed when either part
            // is blank.
            const QString text =
                (n2.rows[0].value(0).toString().trimmed() + QLatin1Char(' ') + n2.rows[0].value(1).toString().trimmed()).trimmed();
            if (!text.isEmpty())
                notes.insert(kd, text);
        }
    }
    for (auto it = notes.begin(); it != notes.end(); ++it)
        t.addRow({it.key(), it.value()});
    return t;
}

DataTable TtDmBaseSvar::Copies()
{
    const QVariantList& s = serie_.rows.front();
    QStringList keys;
    for (const char* field : {"kopitil1", "kopitil2"})
        keys << at(s, serie_, field).trimmed();
    const DataTable fixed = query(QStringLiteral("SELECT kopitil FROM nmk55 WHERE rekv = ?rekv ORDER BY kopitil"),
                                  {{QStringLiteral("rekv"), at(s, serie_, "rekv")}});
    for (const QVariantList& r : fixed.rows)
        keys << r.value(0).toString().trimmed();
    DataTable t;
    bool first = true;
    QStringList seen;
    for (const QString& key : keys) {
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen << key;
        DataTable one = query(QStringLiteral("SELECT a.navn AS listenavn, a.postadr, a.postnr AS fk_postnr, p.poststed "
                                             "FROM nmkadr a LEFT JOIN nmk52 p ON p.postnr = a.postnr WHERE a.rekv = ?rekv"),
                              {{QStringLiteral("rekv"), key}});
        // Columns come from the first query run, even one with no rows. With no keys at all, the
        // four columns are added here, so the layout still finds them.
        if (first) {
            t.columns = one.columns;
            first = false;
        }
        for (QVariantList& r : one.rows)
            t.rows.push_back(std::move(r));
    }
    if (first)
        for (const char* c : {"listenavn", "postadr", "fk_postnr", "poststed"})
            t.addColumn(QString::fromLatin1(c));
    return t;
}

void TtDmBaseSvar::Install(zv::report::Report& report)
{
    report.setDataFolder(dataPath_);
    report.setConnection(conn_);
    report.setParameter(QStringLiteral("Tittel"), title_);
    // The provider tables are copied into the lambdas now, so later changes to the module do not
    // reach them. "Us" alone captures this.
    const DataTable serie = serie_;
    const DataTable texts = fixedTexts_;
    report.setProvider(QStringLiteral("Serie"), [serie](const DataContext&) { return serie; });
    report.setProvider(QStringLiteral("FasteTekster"), [texts](const DataContext&) { return texts; });
    const QVariantList& s = serie_.rows.front();
    const QString sql = QStringLiteral(
        "SELECT p.pk_prove, p.paar, p.jrnlnr, p.prvnr, p.parnr, p.paar + '/' + ALLTRIM(p.jrnlnr) + '-' + ALLTRIM(p.prvnr) AS serie,"
        " p.materiale, d.tekst AS prodtekst, p.tattdato, p.referanse, p.ident, p.sted, f.tekst AS opprinn,"
        " u.tekst AS punkt, p.merknad"
        " FROM %1 p"
        " LEFT JOIN nmk50 d ON d.t = 'D' AND d.kode = p.materiale"
        " LEFT JOIN nmk50 f ON f.t = 'F' AND f.kode = p.regkode"
        " LEFT JOIN nmk60 u ON u.rekv = ?rekv AND u.sted = p.sted"
        // One row a sample: its first set-up row (PARNR "0" unless that one is gone).
        " WHERE p.paar = ?paar AND p.jrnlnr = ?jrnlnr"
        " AND p.parnr = (SELECT MIN(s0.parnr) FROM %1 s0 WHERE s0.paar = p.paar AND s0.jrnlnr = p.jrnlnr AND s0.prvnr = p.prvnr)"
        " ORDER BY p.prvnr").arg(pfil_);
    // rekv is the series' requisitioner, which the query uses to name each sample's place from
    // nmk60.
    const QMap<QString, QVariant> params{{QStringLiteral("rekv"), at(s, serie_, "rekv")},
                                         {QStringLiteral("paar"), at(s, serie_, "paar")},
                                         {QStringLiteral("jrnlnr"), at(s, serie_, "jrnlnr")}};
    const DataTable prover = query(sql, params);
    report.setProvider(QStringLiteral("Prover"), [prover](const DataContext&) { return prover; });
    report.setProvider(QStringLiteral("Us"), [this](const DataContext& c) { return Results(c); });
    const DataTable notes = Footnotes();
    report.setProvider(QStringLiteral("Fotnoter"), [notes](const DataContext&) { return notes; });
    const DataTable copies = Copies();
    report.setProvider(QStringLiteral("Kopier"), [copies](const DataContext&) { return copies; });
    const DataTable kontor = query(QString::fromLatin1(kKontorSql), {});
    report.setProvider(QStringLiteral("DefaultData"), [kontor](const DataContext&) { return kontor; });
}

QByteArray TtDmBaseSvar::Print(const QString& dataPath, const QString& templateName, const QString& seriesKey,
                               const QString& title, int32_t output)
{
    // The order is needed: BuildFixedTexts uses lang_ from PrepareSeries, and Install needs serie_
    // and pfil_. The module stays alive through produce because "Us" calls back into it.
    TtDmBaseSvar module(title, dataPath);
    module.PrepareSeries(seriesKey);
    module.BuildFixedTexts();
    zv::report::Report report(zv::printing::loadLayout({dataPath}, templateName));
    module.Install(report);
    zv::printing::Output out;
    out.code = output;
    out.title = title;
    return zv::printing::produce(report, out);
}
