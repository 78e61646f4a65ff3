/*
 * Builds and produces one named report over the data folder's database container. The constructor
 * opens the container and shares the connection with the report. Load sets the layout and sets
 * "Tittel" again once that layout is in place. SetParam fills the layout's first parameter and,
 * for sample-series layouts, picks the sample table. AddPageFrame puts header and footer labels on
 * the page-style band. Print runs these steps in that order on a temporary instance and hands the
 * finished report to the shared output routine, so SetParam and AddPageFrame always work on the
 * layout Load set.
 */
#include "uDmBaseReport.h"

#include "PrintFrame.h"

#include "sql/Connection.h"
#include "sql/Error.h"

#include <QDir>

using zv::report::ReportError;

namespace {

// Grid step of the page frame: each row moves a label down by this amount and each column across
// by kColumnWidth (see GridPosition).
constexpr double kRowHeight = 4.125;
constexpr double kColumnWidth = 2.3333333;

// Shared by AddLabel and the page-number element, so every piece of frame text uses the same
// family and size.
zv::report::FontSpec frameFont()
{
    zv::report::FontSpec f;
    f.family = QStringLiteral("Courier New");
    f.size = 11;
    return f;
}

} // namespace

TtDmBaseReport::TtDmBaseReport(const QString& title, const QString& dataPath, const QString& libraryFolder)
    : title_(title), dataPath_(dataPath), libraryFolder_(libraryFolder)
{
    const QString container = QDir(dataPath).filePath(QStringLiteral("ZOR.DBC"));
    // A long report reads its rows while its pages are made, for as long as
    // that takes; the user can stop it (the progress handler) also while a
    // statement still sorts.
    zv::sql::ConnectionOptions options;
    // Read with the comment above: the time limit is zeroed, and stopping a run is left to the
    // watch callback set right after opening.
    options.timeLimit = std::chrono::milliseconds(0);
    try {
        conn_ = std::make_shared<zv::sql::Connection>(zv::sql::Connection::open(
            QStringLiteral("Provider=VFPOLEDB.1;Data Source=\"%1\";Mode=Share Deny None;Collating Sequence=MACHINE")
                .arg(QDir::toNativeSeparators(container))
                .toStdString(),
            options));
        // The connection calls this watch and gets back whether the print frame still wants the
        // output, so a user's cancel reaches a statement that is still running.
        conn_->setWatch([](std::chrono::milliseconds) { return zv::printing::stillWanted(); });
    } catch (const zv::sql::Error& e) {
        // A failed open is rethrown as ReportError with the container path and the driver's
        // message, so callers handle a single error type.
        throw ReportError(QStringLiteral("Kunne ikke åpne databasen %1: %2").arg(container, QString::fromUtf8(e.what())));
    }
    // The report gets the same shared connection, so the layout's own SELECTs run on this
    // container and under the same watch.
    report_.setConnection(conn_);
    report_.setDataFolder(dataPath);
    report_.setParameter(QStringLiteral("Tittel"), title);
}

TtDmBaseReport::~TtDmBaseReport() = default;

void TtDmBaseReport::Load(const QString& reportName)
{
    zv::report::Layout layout = zv::printing::loadLayout({libraryFolder_, dataPath_}, reportName);
    report_.setLayout(std::move(layout));
    report_.setParameter(QStringLiteral("Tittel"), title_);
}

void TtDmBaseReport::SetParam(const QString& param)
{
    // Nothing changes for an empty param or a layout without parameters. Otherwise only the first
    // parameter gets the value, whatever its name, and the series lookup follows.
    if (param.isEmpty() || report_.layout().parameters.empty())
        return;
    report_.layout().parameters.front().value = param;
    SettleSampleTable(param);
}

// A layout over the samples of one laboratory series (the parameter
// "Provetabell") is given the series as PAAR + JRNLNR, which it reads as
// "Paar" and "Jrnlnr". Its samples are in NMK21 while it is in work and in
// its year's table once the transfer has finished it (status "F"), so the
// layout reads the table they are in.
void TtDmBaseReport::SettleSampleTable(const QString& series)
{
    if (!report_.layout().findParameter(QStringLiteral("Provetabell")))
        return;
    const QString paar = series.left(2);
    const QString jrnlnr = series.mid(2);
    QString table = QStringLiteral("NMK21");
    // For a 6-character series such as "240123", paar is "24", jrnlnr is "0123" and shown is
    // "24/0123". Other lengths are shown as the trimmed series.
    QString shown = series.size() == 6 ? paar.trimmed() + QLatin1Char('/') + jrnlnr.trimmed() : series.trimmed();
    try {
        zv::sql::Query q = conn_->prepare("SELECT besvart FROM nmkjr WHERE paar = ?paar AND jrnlnr = ?jrnlnr");
        q.bind(0, zv::sql::Value::chars(paar.toStdString()));
        q.bind(1, zv::sql::Value::chars(jrnlnr.toStdString()));
        // A status of "F" switches to NMK20 plus paar, so paar "24" gives "NMK2024". A missing row
        // or any other status keeps NMK21.
        if (q.next() && QString::fromStdString(q.value(0).text).trimmed() == QLatin1String("F"))
            table = QStringLiteral("NMK20") + paar;
    } catch (const zv::sql::Error& e) {
        throw ReportError(QStringLiteral("Kunne ikke lese labserien %1: %2").arg(shown, QString::fromUtf8(e.what())));
    }
    // The parameters are set only after the lookup succeeds, so a read error leaves the layout's
    // parameters as they were.
    report_.setParameter(QStringLiteral("Provetabell"), table);
    report_.setParameter(QStringLiteral("Labserie"), shown);
    report_.setParameter(QStringLiteral("Paar"), paar);
    report_.setParameter(QStringLiteral("Jrnlnr"), jrnlnr);
}

QPointF TtDmBaseReport::GridPosition(int row, int column)
{
    // Example: row 2, column 3 gives about (7.0, 8.25).
    return QPointF(column * kColumnWidth, row * kRowHeight);
}

void TtDmBaseReport::AddLabel(const QString& text, zv::report::Band& band, int row, int column)
{
    zv::report::Element e;
    e.kind = zv::report::ElementKind::Text;
    e.font = frameFont();
    // The text is trimmed, so a left-aligned label starts at its grid point with its first visible
    // character.
    e.text = text.trimmed();
    e.rect = QRectF(GridPosition(row, column), QSizeF(0, 0));   // sized to its text
    e.align = Qt::AlignLeft;
    band.elements.push_back(e);
}

QString TtDmBaseReport::OfficeName() const
{
    try {
        zv::sql::Query q = conn_->prepare(
            "select tekst,b.navn from nmk50 left join nmkadr b on b.rekv=tekst where kode='KONTOR' and t='*'");
        // Only the joined name (second column) of the first row is returned; an empty string comes
        // back when no KONTOR row matches.
        return q.next() ? QString::fromStdString(q.value(1).text) : QString();
    } catch (const zv::sql::Error& e) {
        throw ReportError(QStringLiteral("Kunne ikke lese kontorets navn: %1").arg(QString::fromUtf8(e.what())));
    }
}

void TtDmBaseReport::AddPageFrame()
{
    zv::report::Band* band = report_.layout().findBand(QStringLiteral("ppPageStyle1"));
    // Layouts without this band get no frame, and OfficeName's query is then never run.
    if (!band)
        return;
    // An 80-dash rule: rows 1–3 bracket the title at the top, and rows 68–69 hold the office name
    // and the print time (column 35) at the bottom.
    const QString rule(80, QLatin1Char('-'));
    AddLabel(rule, *band, 1, 3);
    AddLabel(title_, *band, 2, 3);
    AddLabel(rule, *band, 3, 3);
    AddLabel(rule, *band, 68, 3);
    AddLabel(OfficeName(), *band, 69, 3);
    AddLabel(zv::report::norwegian().toString(QDateTime::currentDateTime(), QLocale::ShortFormat), *band, 69, 35);
    zv::report::Element page;
    page.kind = zv::report::ElementKind::SysVar;
    page.kindName = QStringLiteral("pageofpages");
    page.text = QStringLiteral("Side ");
    page.font = frameFont();
    // The page counter is placed by fixed coordinates rather than through GridPosition. Its
    // kindName marks it as a pages system variable with "Side " in front.
    page.rect = QRectF(163.33333, 284.625, 0, 0);
    band->elements.push_back(page);
}

QByteArray TtDmBaseReport::Print(const QString& dataPath, const QString& reportName, const QString& param,
                                 const QString& title, int32_t output, const QString& libraryFolder)
{
    TtDmBaseReport module(title, dataPath, libraryFolder);
    module.Load(reportName);
    module.SetParam(param);
    module.AddPageFrame();
    zv::printing::Output out;
    out.code = output;
    out.title = title;
    // Called per chosen printer: label printers get true, and every other printer gets nullopt
    // rather than false.
    out.labelPrinter = [](const QString& printer) {
        return PrintsLandscape(printer) ? std::optional<bool>(true) : std::nullopt;
    };
    return zv::printing::produce(module.report(), out);
}

bool TtDmBaseReport::PrintsLandscape(const QString& printerName)
{
    // The match is case-insensitive and may fall anywhere in the printer name.
    const QString upper = printerName.toUpper();
    return upper.contains(QLatin1String("ZEBRA")) || upper.contains(QLatin1String("DYMO"));
}
