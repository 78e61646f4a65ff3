/*
 * Adds a search panel to a list that is built on a table. It makes one search row per field, turns
 * what is typed into a filter expression joined with the list's base filter, and applies that
 * expression through a filter object while a progress gauge is shown. When a host is given,
 * Search, ResetSearch and ApplyFilter go to the host, and the host's hooks take part in filtering;
 * without a host, the Do* methods do the work. The rows are built once, the first time the panel
 * is shown, and lookups are added to them afterwards. Advanced filters and saved queries are also
 * joined with the base filter, so the list's own restriction stays in force.
 */
#include "uBrowseSearch.h"

#include "VxDbLookUp.h"

#include "uFilterDialog.h"
#include "uGauge.h"
#include "uSavedQuery.h"
#include "uSearchFilter.h"

#include "core/uGlobals.h"
#include "core/uTraceList.h"
#include "db/TableDataSet.h"
#include "sys/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Makes a push button with an object name and a hint, and adds it to the button row.
QPushButton* button(QWidget* parent, QHBoxLayout* row, const char* name, const QString& text, const QString& hint)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    row->addWidget(b);
    return b;
}

// Restores the cursor when it goes out of scope, including when an exception leaves the function.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TBrowseSearch::TBrowseSearch(QWidget* owner, zv::db::TableDataSet& table, const QString& listName, TSearchHost* host)
    : QObject(owner), host_(host), table_(table), tableAlive_(&table), listName_(listName), filter_(table)
{
    // What the list shows to begin with (its filter, and the query its data
    // module restricts the table with) stays in force under every search and
    // comes back when the search is reset.
    BaseFilter = WithBaseFilter(table.filterExpression(), table.query());
    BaseScopeValue = BaseScopeValueOf(BaseFilter);
    pnlFind = new QWidget(owner);
    pnlFind->setObjectName(QStringLiteral("pnlFind"));
    auto* outer = new QVBoxLayout(pnlFind);
    outer->setContentsMargins(10, 5, 10, 5);
    outer->setSpacing(2);
    // The search rows get their own layout, so rows added later appear above the buttons.
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setSpacing(2);
    outer->addLayout(rowsLayout_);
    auto* buttons = new QHBoxLayout;
    sbOk = button(pnlFind, buttons, "sbOk", QStringLiteral("Søk"), QStringLiteral("Utfør søket"));
    sbCancel = button(pnlFind, buttons, "sbCancel", QStringLiteral("Tilbakestill"), QStringLiteral("Tilbakestiller filteret"));
    sbAdvanced = button(pnlFind, buttons, "sbAdvanced", QStringLiteral("Avansert.."),
                        QStringLiteral("Lar deg lage avanserte filter"));
    sbOpenQuery = button(pnlFind, buttons, "sbOpenQuery", QStringLiteral("Åpne spørring"),
                         QStringLiteral("Åpne en tidligere lagret spørring"));
    buttons->addStretch();
    outer->addLayout(buttons);
    outer->addStretch();
    // The panel stays hidden until SetPanelVisible(true) builds and shows it.
    pnlFind->hide();
    connect(sbOk, &QPushButton::clicked, this, [this] {
        Search();
        QApplication::processEvents();
        if (host_) host_->UpdateRelations();
    });
    connect(sbCancel, &QPushButton::clicked, this, &TBrowseSearch::ResetSearch);
    connect(sbAdvanced, &QPushButton::clicked, this, &TBrowseSearch::Advanced);
    connect(sbOpenQuery, &QPushButton::clicked, this, &TBrowseSearch::OpenQuery);
}

// The filter is released only while the table still exists and is open. The destructor lets no
// exception escape.
TBrowseSearch::~TBrowseSearch()
{
    try {
        if (tableAlive_ && tableAlive_->active()) filter_.Release();
    } catch (...) {
        // The table is going away with the list.
    }
}

// Hiding the panel also resets the search, so the list goes back to its base filter.
void TBrowseSearch::SetPanelVisible(bool on)
{
    if (on) {
        BuildRows();
        pnlFind->show();
    } else {
        pnlFind->hide();
        ResetSearch();
    }
}

void TBrowseSearch::BuildRows()
{
    // The rows are built only once; showing the panel again reuses them.
    if (rowsBuilt_) return;
    rowsBuilt_ = true;
    QVector<zv::db::Field*> fields;
    // The GridFields callback chooses the fields when it is set; otherwise the table's visible
    // fields are used in their table order.
    if (GridFields) fields = GridFields();
    else
        for (int i = 0; i < table_.fieldCount(); ++i)
            if (table_.fieldAt(i)->visible()) fields << table_.fieldAt(i);
    // Index 0 is left null and rows start at 1, so row i sits at SearchFrames[i] and is named
    // fr<i>. For example, three fields give a size of 4.
    SearchFrames.fill(nullptr, fields.size() + 1);
    for (int i = 0; i < fields.size(); ++i) {
        auto* row = new TSearchFrame(pnlFind);
        row->setObjectName(QStringLiteral("fr%1").arg(i + 1));
        row->SetupFor(*fields[i]);
        rowsLayout_->addWidget(row);
        SearchFrames[i + 1] = row;
    }
    PutSearchLookUps();
}

void TBrowseSearch::PutSearchLookUps()
{
    // SearchEdits matches SearchFrames index for index and stays all null when no LookupSource is
    // set.
    SearchEdits.fill(nullptr, SearchFrames.size());
    if (!LookupSource) return;
    QWidget* source = nullptr;
    for (int i = 1; i < SearchFrames.size(); ++i) {
        TSearchFrame* row = SearchFrames[i];
        // Date rows, year rows and rows that cannot be searched never get a lookup.
        if (!row || !row->IsSearchable() || row->IsDateRow() || row->IsYearRow()) continue;
        const QString name = row->FieldName().trimmed().toUpper();
        try {
            // The source is asked for once, at the first row that qualifies; a null source ends
            // the loop.
            if (!source) source = LookupSource();
            if (!source) return;
            TVxDbLookUp* from = nullptr;
            for (TVxDbLookUp* edit : source->findChildren<TVxDbLookUp*>()) {
                const QString field = edit->Binder() ? edit->Binder()->fieldName() : QString();
                // The names are compared after trimming and in upper case, against the edit's
                // bound field or its result key; the first match wins.
                if (field.trimmed().toUpper() == name || edit->FindResultKey.trimmed().toUpper() == name) {
                    from = edit;
                    break;
                }
            }
            if (!from) continue;
            auto* lookUp = new TVxLookUp(row);
            lookUp->setObjectName(QStringLiteral("SearchEdt%1").arg(i));
            lookUp->FindTable = from->FindTable;
            lookUp->FindResultKey = from->FindResultKey;
            lookUp->FindPrefix = from->FindPrefix;
            lookUp->FindPrefixField = from->FindPrefixField;
            lookUp->FindEvalString = from->FindResultKey;
            // Sits 10 pixels inside the hidden edit's left edge and is as tall as a search row.
            lookUp->setGeometry(row->eText->x() + 10, 0, row->eText->width() - 10, TSearchFrame::kHeight);
            // The row's own edit is hidden and takes the lookup's text, so the
            // search reads it as if typed.
            row->eText->hide();
            lookUp->LinkedEdit = row->eText;
            // The custom dialog puts the trimmed label text into the lookup.
            lookUp->OnCustomDlg = [lookUp] {
                if (!lookUp->LabelText().isEmpty()) lookUp->setText(lookUp->LabelText().trimmed());
            };
            lookUp->show();
            SearchEdits[i] = lookUp;
        } catch (const std::exception&) {
            const zv::db::Field* field = table_.findField(row->FieldName());
            zv::sys::Dialogs::current().error(QStringLiteral("Problemer med å lage søke-rutine til ")
                                              + (field ? field->displayLabel() : row->FieldName()));
            return;
        }
    }
}

// Collects one row from each frame. Any bad date gives a warning, sets *ok to false and returns an
// empty string.
QString TBrowseSearch::SearchText(bool* ok) const
{
    QVector<TSearchRow> rows;
    QString badDate;
    for (const TSearchFrame* f : SearchFrames)
        if (f) rows << f->Row(&badDate);
    if (ok) *ok = badDate.isEmpty();
    if (!badDate.isEmpty()) {
        zv::sys::Dialogs::current().warning(QStringLiteral("Ugyldig dato: ") + badDate);
        return QString();
    }
    return SearchExpression(BaseFilter, rows);
}

void TBrowseSearch::Search()
{
    if (host_) host_->Search();
    else DoSearch();
}

void TBrowseSearch::ResetSearch()
{
    if (host_) host_->ResetSearch();
    else DoResetSearch();
}

bool TBrowseSearch::ApplyFilter(const QString& expression)
{
    return host_ ? host_->ApplyFilter(expression) : DoApplyFilter(expression);
}

// When a date is bad, nothing is applied and the current filter stays.
void TBrowseSearch::DoSearch()
{
    bool ok = true;
    const QString expr = SearchText(&ok);
    if (!ok) return;
    ApplyFilter(expr);
}

void TBrowseSearch::DoResetSearch()
{
    // The record number is 0 when the table is closed, and 0 means there is nothing to go back to.
    const uint32_t recno = table_.active() ? table_.recNo() : 0;
    for (TSearchFrame* f : SearchFrames)
        if (f) f->Clear();
    for (TVxLookUp* e : SearchEdits)
        if (e) e->clear();
    // Applies the base filter again once every row and lookup has been cleared.
    ApplyFilter(BaseFilter);
    // A record outside the base filter is not gone to: the list stays on its first row.
    if (recno != 0 && table_.active() && table_.shows(recno)) {
        try {
            table_.gotoRecNo(recno);
        } catch (const std::exception&) {
            // Gone meanwhile: the first row stays current.
        }
    }
}

// Returns false without filtering when the table is closed. The owner stays disabled while
// filtering and is enabled again even after a failure, because errors are caught first.
bool TBrowseSearch::DoApplyFilter(const QString& expression)
{
    if (!table_.active()) return false;
    TfrmGauge gauge;
    gauge.setWindowTitle(QStringLiteral("Lager utplukk..."));
    WaitCursor wait;
    QWidget* owner = qobject_cast<QWidget*>(parent());
    if (owner) owner->setEnabled(false);
    bool ok = true;
    TFilterHooks hooks;
    if (host_) {
        hooks.beforeFilter = [this](const QString& e) { host_->BeforeFilter(e); };
        hooks.recordMatches = [this](zv::db::DataSet& ds, const QString& e) { return host_->RecordMatches(ds, e); };
        hooks.testsItself = [this](const QString& e) { return host_->TestsItself(e); };
    }
    // The percent is computed in 64 bits, for example 3 of 12 gives 25. The gauge appears at the
    // first progress call, and a total of 0 leaves the percent unchanged.
    hooks.progress = [&gauge](int done, int total) {
        if (total > 0) gauge.SetPercent(int(qint64(done) * 100 / total));
        if (!gauge.isVisible()) gauge.show();
        gauge.repaint();
    };
    try {
        filter_.Apply(expression, hooks);
        MainTrace(QStringLiteral("Setter filter i ") + listName_ + QLatin1Char(' ') + expression);
    } catch (const std::exception& e) {
        ok = false;
        zv::sys::Dialogs::current().message(QStringLiteral("* ") + QString::fromUtf8(e.what()) + QStringLiteral(":\r")
                                            + expression);
    }
    if (owner) owner->setEnabled(true);
    if (host_) host_->UpdateRelations();
    return ok;
}

// Ignores an empty expression. Validity is checked on the expression alone, but the base filter is
// joined to it before applying. An invalid expression or a failed apply gives a message and no
// offer to save.
void TBrowseSearch::ApplyAdvanced(const QString& expression)
{
    const QString expr = expression.trimmed();
    if (expr.isEmpty()) return;
    const bool valid = table_.isValidExpression(expr);
    if (!valid || !ApplyFilter(WithBaseFilter(BaseFilter, expr))) {
        zv::sys::Dialogs::current().message(QStringLiteral("Det er en feil i uttrykket ") + expr + QStringLiteral("\rPrøv på nytt."));
        return;
    }
    if (!zv::sys::Dialogs::current().yesNo(QStringLiteral("Vil du lagre spørringen til en annen gang?"),
                                           QStringLiteral("Avansert filter")))
        return;
    // ChooseQueryToSave replaces the file dialog when it is set; an empty path means nothing is
    // saved.
    const QString path = ChooseQueryToSave
                             ? ChooseQueryToSave()
                             : QFileDialog::getSaveFileName(qobject_cast<QWidget*>(parent()), QStringLiteral("Lagre spørring"),
                                                            DataPath, SavedQueryFilter());
    if (path.isEmpty()) return;
    QString error;
    // Saves the expression without the base filter, which is joined again when the query is
    // opened.
    if (!WriteSavedQuery(path, expr, &error))
        zv::sys::Dialogs::current().error(QStringLiteral("Kunne ikke lagre spørringen i ") + path + QStringLiteral(":\r")
                                          + error);
}

void TBrowseSearch::Advanced()
{
    ApplyAdvanced(TFilterDialog::Execute(table_, qobject_cast<QWidget*>(parent())));
}

void TBrowseSearch::OpenQueryFile(const QString& path)
{
    const auto text = ReadSavedQuery(path);
    if (!text) {
        zv::sys::Dialogs::current().error(QStringLiteral("Kunne ikke lese spørringen ") + path);
        return;
    }
    // The saved text is joined with the base filter, so the list's own restriction still applies.
    ApplyFilter(WithBaseFilter(BaseFilter, *text));
}

void TBrowseSearch::OpenQuery()
{
    const QString path = ChooseQueryToOpen
                             ? ChooseQueryToOpen()
                             : QFileDialog::getOpenFileName(qobject_cast<QWidget*>(parent()), QStringLiteral("Åpne spørring"),
                                                            DataPath, SavedQueryFilter());
    // An empty path, such as a cancelled dialog, opens nothing.
    if (!path.isEmpty()) OpenQueryFile(path);
}
