/*
 * Builds the history grid of one addressee and acts on its rows. Run opens the lookup module's
 * history statement for HistoryKey on a fresh connection into AQ, which feeds DataSource1, the
 * grid model and the table view in that chain. Column titles, widths and any chosen sort are laid
 * on after each open. A row's ID text is matched against a table of record kinds to find what
 * "Åpne" shows, and archive rows also give a document path from their date. ShowHistory and
 * ShowHistoryFor find the key and run the query before the modal TfrmHistorNew is shown.
 */
#include "zvHistor.h"

#include "GridExcel.h"

#include "core/uGlobals.h"
#include "core/uTraceList.h"
#include "core/zvDmLookup.h"

#include "db/DataSource.h"
#include "db/Field.h"
#include "db/GridModel.h"
#include "db/SqlDataSet.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"
#include "sys/Shell.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QProgressBar>
#include <QTableView>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

using zv::sys::Dialogs;

namespace {

// One row of the kind table: the text looked for in an ID, the record kind handed on to
// ShowRecord, and the tag passed with it.
struct THistoryKind {
    const char* word;   // the ID contains it
    const char* kind;
    const char* tag;
};

// In this order: "Labserie" contains no "Lab " and is told apart by its blank.
constexpr THistoryKind kHistoryKinds[] = {
    {"Sak", "Sak", "NMKSak"},          {"Arkiv", "Arkiv", "NMK011"},    {"Tilsyn", "Tilsyn", "NMKMHT"},
    {"Pålegg", "Tilsyn", "NMKMHT"},    {"Kontakt", "Kontakter", "NMK10"}, {"Lab ", "Lab", "NMK24"},
    {"Labserie", "Labserie", "NMKJR1"},
};

// The part of an ID after its first dash, blanks kept, so "Tilsyn      -   12" gives "   12". An
// ID with no dash gives an empty key.
QString KeyOf(const QString& id)
{
    const int dash = id.indexOf(QLatin1Char('-'));
    return dash < 0 ? QString() : id.mid(dash + 1);
}

// Shows the wait cursor for its lifetime, so the cursor comes back even when Run throws out of its
// scope.
class THistoryWaitCursor {
public:
    THistoryWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~THistoryWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// The first kind whose word occurs anywhere in the ID wins, so the table's order settles
// overlapping words. Sak keys are trimmed. Arkiv keys are trimmed and given a century: "95123"
// becomes "1995123" and "05123" becomes "2005123", and a non-numeric start reads as 0 and gets
// "20". Every other kind keeps the key as cut, blanks included. An ID containing no word gives no
// target.
std::optional<THistoryTarget> HistoryRowTarget(const QString& id)
{
    for (const THistoryKind& k : kHistoryKinds) {
        if (!id.contains(QString::fromUtf8(k.word))) continue;
        QString key = KeyOf(id);
        if (QLatin1String(k.kind) == QLatin1String("Sak")) {
            key = key.trimmed();
        } else if (QLatin1String(k.kind) == QLatin1String("Arkiv")) {
            // A two-digit journal year: up to 40 is this century.
            const QString trimmed = key.trimmed();
            key = (trimmed.left(2).toInt() <= 40 ? QStringLiteral("20") : QStringLiteral("19")) + trimmed;
        }
        return THistoryTarget{QString::fromLatin1(k.kind), key, QString::fromLatin1(k.tag)};
    }
    return std::nullopt;
}

// Only IDs containing "Arkiv" with a valid date get a file. With docPath "D:/Dok/", date 5 March
// 2021 and ID "Arkiv -  123", the trailing slash is cut and the result is
// "D:/Dok/2021/03/A123.DOC". The number is trimmed but, unlike in HistoryRowTarget, not given a
// century.
QString HistoryDocumentFile(const QString& docPath, const QString& id, const QDate& dato)
{
    if (!id.contains(QLatin1String("Arkiv")) || !dato.isValid()) return {};
    QString folder = docPath;
    while (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) folder.chop(1);
    return QDir(folder).filePath(dato.toString(QStringLiteral("yyyy")) + QLatin1Char('/') +
                                 dato.toString(QStringLiteral("MM")) + QStringLiteral("/A") + KeyOf(id).trimmed() +
                                 QStringLiteral(".DOC"));
}

// ---------------------------------------------------------------- the frame

TfrHistor::TfrHistor(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frHistor"));
    AQ = new zv::db::SqlDataSet(this);
    AQ->setName(QStringLiteral("AQ"));
    DataSource1 = new zv::db::DataSource(AQ, this);
    model_ = new zv::db::GridModel(DataSource1, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pBar = new QProgressBar(this);
    pBar->setObjectName(QStringLiteral("pBar"));
    pBar->hide();
    layout->addWidget(pBar);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(ToolBar1);
    auto make = [this](QAction*& a, const char* name, const QString& text) {
        a = ToolBar1->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(text);
    };
    make(acRun, "acRun", QStringLiteral("Kjør"));
    make(acOpen, "acOpen", QStringLiteral("Åpne"));
    make(acExcel, "acExcel", QStringLiteral("Til Excel"));
    make(acWord, "acWord", QStringLiteral("Åpne i word"));
    // Stays off until the current row names an archive document.
    acWord->setEnabled(false);

    wwDBGrid1 = new QTableView(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    wwDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    wwDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wwDBGrid1->setAlternatingRowColors(true);
    wwDBGrid1->setWordWrap(true);
    zv::db::bindTableView(wwDBGrid1, model_);
    layout->addWidget(wwDBGrid1, 1);

    // Run reports failure by throwing. The button catches and shows the message, while
    // ShowHistoryFor calls Run directly and leaves the throw to its caller.
    connect(acRun, &QAction::triggered, this, [this] {
        try {
            Run();
        } catch (const std::exception& e) {
            Dialogs::current().error(QString::fromUtf8(e.what()));
        }
    });
    connect(acOpen, &QAction::triggered, this, [this] { OpenRow(); });
    connect(acExcel, &QAction::triggered, this, [this] { ToExcel(); });
    connect(acWord, &QAction::triggered, this, [this] { OpenDocument(); });
    connect(wwDBGrid1, &QTableView::doubleClicked, this, [this] { OpenRow(); });
    connect(wwDBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { TitleClick(c); });
    // Each data change from the data source re-checks whether the current row has a document file.
    connect(DataSource1, &zv::db::DataSource::dataChange, this,
            [this] { acWord->setEnabled(!CurrentDocument().isEmpty()); });
}

// Cuts the data source's connections to this frame, so the dataChange handler, which reads AQ and
// acWord, cannot run once this destructor has begun.
TfrHistor::~TfrHistor()
{
    // The query goes before the data source stops talking to this frame.
    DataSource1->disconnect(this);
}

void TfrHistor::Run()
{
    THistoryWaitCursor wait;
    // Closing before the key check means a blank HistoryKey leaves an empty grid, not the previous
    // rows.
    AQ->close();
    if (HistoryKey.trimmed().isEmpty()) return;
    const TSqlStatement statement = AdrHistorySql(HistoryKey);
    try {
        // A new connection each run, so a changed data folder is followed.
        AQ->setConnection(zv::db::SqlDataSet::connect(ConnectionString));
        statement.ApplyTo(*AQ);
        AQ->open();
    } catch (const std::exception& e) {
        throw TZvError(QStringLiteral("Kunne ikke kjøre historikk: ") + QString::fromUtf8(e.what()) +
                       QStringLiteral("\r") + statement.Text());
    }
    const struct {
        const char* column;
        int width;
        const char* title;
    } columns[] = {{"DATO", 10, "Dato"}, {"SAKSBEH", 7, "Saksbehandler"}, {"ID", 22, "Registrering"}, {"GJELDER", 50, "Gjelder"}};
    // Widths and titles need the open query's fields; a column the statement does not return is
    // skipped.
    for (const auto& c : columns)
        if (zv::db::Field* f = AQ->findField(QString::fromLatin1(c.column))) {
            f->setDisplayWidth(c.width);
            f->setDisplayLabel(QString::fromUtf8(c.title));
        }
    model_->setColumns({QStringLiteral("DATO"), QStringLiteral("SAKSBEH"), QStringLiteral("ID"), QStringLiteral("GJELDER")});
    // The index is rebuilt after every open, so a sort chosen by a title click survives a rerun.
    if (!sortField_.isEmpty()) {
        AQ->addIndex(QStringLiteral("sort"), sortField_, {false, descending_});
        AQ->setIndexName(QStringLiteral("sort"));
    }
    AQ->first();
    acWord->setEnabled(!CurrentDocument().isEmpty());
}

int TfrHistor::RowCount() const
{
    return AQ->active() ? AQ->recordCount() : 0;
}

// A click on a title sorts by that column; a second click on the same one
// sorts it the other way.
void TfrHistor::TitleClick(int column)
{
    if (!AQ->active()) return;
    const QStringList columns{QStringLiteral("DATO"), QStringLiteral("SAKSBEH"), QStringLiteral("ID"), QStringLiteral("GJELDER")};
    // The list follows the model's column order. A column number outside it gives an empty name
    // and is ignored.
    const QString name = columns.value(column);
    if (name.isEmpty()) return;
    // Descending only when the same column is clicked while it is ascending. DATO, DATO, DATO
    // gives ascending, descending, ascending, and a click on another column starts that one
    // ascending.
    descending_ = name == sortField_ && !descending_;
    sortField_ = name;
    AQ->addIndex(QStringLiteral("sort"), sortField_, {false, descending_});
    AQ->setIndexName(QStringLiteral("sort"));
}

void TfrHistor::OpenRow()
{
    if (!AQ->active() || AQ->isEmpty()) return;
    try {
        // An ID matching no kind does nothing. A failure while showing the record goes to the
        // trace, and the user sees only a general message.
        const std::optional<THistoryTarget> target = HistoryRowTarget(AQ->field(QStringLiteral("ID")).asString());
        if (target) ShowRecord(target->Kind, target->Key, target->Tag);
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Åpne fra historikk"), e);
        Dialogs::current().error(QStringLiteral("Feil ved åpning..."), QStringLiteral("Feil"));
    }
}

QString TfrHistor::CurrentDocument() const
{
    if (!AQ->active() || AQ->isEmpty()) return {};
    return HistoryDocumentFile(DocPath, AQ->field(QStringLiteral("ID")).asString(),
                               AQ->field(QStringLiteral("DATO")).asDate());
}

void TfrHistor::OpenDocument()
{
    const QString file = CurrentDocument();
    if (file.isEmpty()) return;
    if (QFileInfo::exists(file)) {
        zv::sys::Shell::current().open(QUrl::fromLocalFile(file));
        return;
    }
    Dialogs::current().information(QStringLiteral("Finner ingen dokument ") + file +
                                       QStringLiteral(" som er knyttet til denne posten."),
                                   QStringLiteral("Dokument..."));
}

void TfrHistor::ToExcel()
{
    if (!AQ->active() || AQ->isEmpty()) {
        Dialogs::current().information(QStringLiteral("Ingen poster!"), QStringLiteral("Kan ikke eksportere..."));
        return;
    }
    // The bar is shown only while GridToExcelSheet runs and is passed to it together with the
    // grid.
    pBar->show();
    GridToExcelSheet(QStringLiteral("MHV_Rapp"), HistoryTitle,
                     QStringLiteral("Historikk: ") + zv::sys::Clock::current().today().toString(QStringLiteral("dd.MM.yyyy")),
                     pBar, wwDBGrid1);
    pBar->hide();
}

// ---------------------------------------------------------------- the window

TfrmHistorNew::TfrmHistorNew(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHistorNew"));
    setWindowTitle(QStringLiteral("Historikk"));
    auto* layout = new QVBoxLayout(this);
    frHistor1 = new TfrHistor(this);
    frHistor1->setObjectName(QStringLiteral("frHistor1"));
    layout->addWidget(frHistor1);
    resize(820, 480);
}

bool HasHistoryKey(const zv::db::DataSet& dataSet)
{
    return dataSet.findField(QStringLiteral("REKV")) || dataSet.findField(QStringLiteral("VIRID"));
}

void ShowHistoryFor(const QString& key, const QString& title)
{
    if (key.trimmed().isEmpty()) return;
    // The window lives on the stack and is deleted when exec returns. Run fills the grid first, so
    // a failing query throws before the window is shown.
    TfrmHistorNew window(QApplication::activeWindow());
    window.setWindowTitle(QStringLiteral("Historikk ") + title);
    window.frHistor1->HistoryKey = key;
    window.frHistor1->HistoryTitle = title;
    window.frHistor1->Run();
    window.exec();
}

void ShowHistory(zv::db::DataSource* source)
{
    zv::db::DataSet* ds = source ? source->dataSet() : nullptr;
    if (!ds || !ds->active()) return;
    const zv::db::Field* rekv = ds->findField(QStringLiteral("REKV"));
    const zv::db::Field* virid = ds->findField(QStringLiteral("VIRID"));
    QString key;
    // REKV is used only when it is a data field; otherwise VIRID is turned into an addressee code
    // by the lookup module. An empty table or a missing lookup module leaves the key empty, and
    // the function returns without a message.
    if (rekv && rekv->isData()) {
        key = ds->isEmpty() ? QString() : rekv->asString();
    } else if (virid) {
        if (!ds->isEmpty() && dmLookup) dmLookup->ConvertAdrKey(virid->asString(), true, key, true);
    } else {
        Dialogs::current().warning(QStringLiteral("Det finnes ikke \"REKV\" eller \"VIRID\" i tabellen."),
                                   QStringLiteral("Kan ikke bruke historikk-funksjonen"));
        return;
    }
    if (key.trimmed().isEmpty()) return;
    QString name;
    AdrName(key, false, name);
    try {
        // Query errors, rethrown by Run as TZvError, are shown here as a message.
        ShowHistoryFor(key, name);
    } catch (const std::exception& e) {
        Dialogs::current().error(QString::fromUtf8(e.what()));
    }
}
