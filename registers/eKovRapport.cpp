/*
 * Runs the MHV reports. The user chooses a report by name, and ShowPanels shows only the search
 * panels it offers, or just the addressee panel for a history report. acRunExecute turns the
 * visible panels into conditions (or a history statement) and runs them through dm_; AfterRun then
 * sets up columns, sort and count. The grid reads dm_'s AQ through dsAQ and model_; when dm_ swaps
 * in a new query, dsAQ is repointed and the sort forgotten. The delegate colours deadline cells
 * per report, and opening a row and the exports all work on the open result after HasRows checks
 * it.
 */
#include "eKovRapport.h"

#include "RapportRules.h"

#include "core/uGlobals.h"
#include "core/uSecClass.h"
#include "core/uTraceList.h"
#include "core/zvDmLookup.h"
#include "framework/DateField.h"
#include "framework/GridExcel.h"
#include "framework/GridExport.h"
#include "framework/LookUpSettings.h"
#include "framework/VxLookUp.h"
#include "framework/uGridManager.h"

#include "db/DataSource.h"
#include "db/Field.h"
#include "db/GridModel.h"
#include "db/SqlDataSet.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using zv::sys::Dialogs;

namespace {

// Calls `changed` whenever the watched widget is resized, moved, shown or
// hidden (a label whose text grew by a line).
class TOnResize : public QObject {
public:
    // Parented to the watched widget, so the filter goes when the widget goes.
    TOnResize(QWidget* watched, std::function<void()> changed) : QObject(watched), changed_(std::move(changed))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::Hide: changed_(); break;
        default: break;
        }
        // Returning false lets every event go on to the watched widget.
        return false;
    }

private:
    std::function<void()> changed_;
};

enum class TPanelKind { Text, Code, Date, Year, Addressee };

// no keys the panel in panels_ and ends its widgets' object names. 99 is the panel given an extra
// "End på" mode, and 16 is the addressee panel shown only for history reports.
struct TPanelDef {
    int no;
    const char* label;
    TPanelKind kind;
    const char* field;   // the expression the condition is on
};

// In the order their conditions are joined.
constexpr TPanelDef kPanels[] = {
    {99, "Rekv/Kode.:", TPanelKind::Text, "Upper(REKV)"},
    {1, "Virksomh.:", TPanelKind::Text, "Upper(navn+\" \"+navn2)"},
    {2, "Bransje: *", TPanelKind::Code, "Bransje"},
    {3, "Sted:", TPanelKind::Text, "Upper(poststed)"},
    {4, "PostNr: *", TPanelKind::Code, "NMKADR.POSTNR"},
    {5, "Kommune:", TPanelKind::Text, "Upper(Kommune)"},
    {6, "KomNr: *", TPanelKind::Code, "NMKADR.KOMMUNENR"},
    {7, "Tils.Dato", TPanelKind::Date, "NMKMHT.TSNDATO"},
    {8, "Gjelder: *", TPanelKind::Code, "NMKMHT.GJELDER"},
    {9, "Område:", TPanelKind::Text, "Upper(NMKMHT.Omrade)"},
    {10, "Frist Utbedr.", TPanelKind::Date, "NMKMHP.FRIST"},
    {11, "Frist Uttal.", TPanelKind::Date, "NMKMHP.FRISTFHV"},
    {12, "Overskrift:", TPanelKind::Text, "Upper(NMK01.Overskrift)"},
    {13, "År:", TPanelKind::Year, ""},
    {14, "Frist:", TPanelKind::Date, "NMK01.FRIST"},
    {15, "TypeDok: *", TPanelKind::Code, "NMK01.InnUt"},
    {16, "Virksomh.:", TPanelKind::Addressee, ""},
};

// Without a logged-in SecClass, rights are asked of a default TSecClass rather than a null
// pointer.
const TSecClass& User()
{
    static const TSecClass nobody;
    return SecClass ? *SecClass : nobody;
}

// The default dates, the year list, the cell colours and the Excel heading all read this one
// clock.
QDate Today()
{
    return zv::sys::Clock::current().today();
}

// Draws the deadline columns of the reports that colour them.
class TReportCellDelegate : public QStyledItemDelegate {
public:
    // number is called at paint time, so the colours follow whichever report is chosen when the
    // cell is drawn.
    TReportCellDelegate(QObject* parent, std::function<int()> number)
        : QStyledItemDelegate(parent), number_(std::move(number))
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        auto* model = qobject_cast<const zv::db::GridModel*>(index.model());
        const zv::db::Field* field = model ? model->columnField(index.column()) : nullptr;
        if (!field) return;
        // Finds another column of the same row by field name, ignoring case. It returns an empty
        // QVariant when the report has no such column, and scans all columns on each ask.
        auto value = [&](const QString& name) {
            for (int c = 0; c < model->columnCount(); ++c)
                if (const zv::db::Field* f = model->columnField(c); f && f->name().compare(name, Qt::CaseInsensitive) == 0)
                    return model->data(model->index(index.row(), c), zv::db::GridModel::ValueRole);
            return QVariant();
        };
        const TReportCellStyle style = ReportCellStyle(number_(), field->name(), value, Today());
        // With no colour of its own, the cell keeps the palette's base colour.
        const QColor background = style.background.isValid() ? style.background : option->palette.color(QPalette::Base);
        if (style.background.isValid()) option->backgroundBrush = style.background;
        // A hidden value is drawn in its own background colour, so the cell stays but its text
        // cannot be seen.
        if (style.hidden) option->palette.setColor(QPalette::Text, background);
        else if (style.foreground.isValid()) option->palette.setColor(QPalette::Text, style.foreground);
    }

private:
    std::function<int()> number_;
};

} // namespace

TfrmRapporter::TfrmRapporter(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmRapporter"));
    setWindowTitle(QStringLiteral("Rapporter MHV"));
    // dm_ and its AQ must exist before the data source and model that read them.
    dm_ = new TdmRapporter(this);
    dsAQ = new zv::db::DataSource(dm_->AQ, this);
    model_ = new zv::db::GridModel(dsAQ, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action is owned by the window and added to the toolbar in call order, which sets the
    // buttons' order.
    auto make = [this](QAction*& a, const char* name, const QString& text) {
        a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        ToolBar1->addAction(a);
    };
    auto* top = new QWidget(ToolBar1);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(4, 0, 4, 0);
    topLayout->addWidget(new QLabel(QStringLiteral("  Rapport:  "), top));
    dbLookupSQL = new QComboBox(top);
    dbLookupSQL->setObjectName(QStringLiteral("dbLookupSQL"));
    dbLookupSQL->setMinimumWidth(280);
    topLayout->addWidget(dbLookupSQL);
    ToolBar1->addWidget(top);
    make(acRun, "acRun", QStringLiteral("&Kjør"));
    acRun->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    // Ctrl+K wherever the focus is in this window.
    acRun->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Adding the action to the window too makes its shortcut count for the window and its
    // children, not just the toolbar.
    addAction(acRun);
    make(acReset, "acReset", QStringLiteral("Nullstill"));
    make(acSok, "acSok", QStringLiteral("Vis / Ikke vis søkepanel"));
    acSok->setCheckable(true);
    acSok->setChecked(true);
    ToolBar1->addSeparator();
    make(acExcel, "acExcel", QStringLiteral("Eksporter til Excel"));
    make(acPivot, "acPivot", QStringLiteral("Eksporter til Excel + Pivot"));
    make(acHtml, "acHtml", QStringLiteral("Eksporter til HTML"));
    make(acOpen, "acOpen", QStringLiteral("Åpne vindu"));
    ToolBar1->addSeparator();
    make(acFirst, "acFirst", QStringLiteral("&Første"));
    make(acPrior, "acPrior", QStringLiteral("&Forrige"));
    make(acNext, "acNext", QStringLiteral("&Neste"));
    make(acLast, "acLast", QStringLiteral("&Siste"));
    ToolBar1->addSeparator();
    make(acHelp, "acHelp", QStringLiteral("&Hjelp"));
    // Help stays disabled; nothing is connected to it.
    acHelp->setEnabled(false);
    make(acClose, "acClose", QStringLiteral("Lukk"));
    layout->addWidget(ToolBar1);

    pnlSok = new QWidget(this);
    pnlSok->setObjectName(QStringLiteral("pnlSok"));
    layout->addWidget(pnlSok);
    // The panels are built into pnlSok, which must exist first.
    CreatePanels();

    // Where the focus rests after a report is chosen, so no panel's edit
    // takes the first key by surprise.
    edHidden = new QLineEdit(this);
    edHidden->setObjectName(QStringLiteral("edHidden"));
    // Zero size keeps the edit focusable yet invisible.
    edHidden->setFixedSize(0, 0);

    pBar = new QProgressBar(this);
    pBar->setObjectName(QStringLiteral("pBar"));
    pBar->hide();
    layout->addWidget(pBar);
    wwDBGrid1 = new QTableView(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    wwDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    wwDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wwDBGrid1->setAlternatingRowColors(true);
    // The delegate is parented to the grid and asks for the report number on each paint.
    wwDBGrid1->setItemDelegate(new TReportCellDelegate(wwDBGrid1, [this] { return ReportNumber(report_.SqlId); }));
    zv::db::bindTableView(wwDBGrid1, model_);
    layout->addWidget(wwDBGrid1, 1);
    lblAntall = new QLabel(this);
    lblAntall->setObjectName(QStringLiteral("lblAntall"));
    layout->addWidget(lblAntall);

    // The sort field is cleared because the new query may lack it. The connection's context is
    // dsAQ, so it ends with dsAQ.
    connect(dm_, &TdmRapporter::QueryReplaced, dsAQ, [this](zv::db::SqlDataSet* q) {
        sortField_.clear();
        dsAQ->setDataSet(q);
    });
    // activated fires only on the user's choice, not on the setCurrentIndex(-1) in FormCreate.
    connect(dbLookupSQL, &QComboBox::activated, this, [this] { ChooseReport(dbLookupSQL->currentText()); });
    connect(acRun, &QAction::triggered, this, [this] { acRunExecute(); });
    connect(acReset, &QAction::triggered, this, [this] { acResetExecute(); });
    connect(acSok, &QAction::toggled, pnlSok, &QWidget::setVisible);
    connect(acExcel, &QAction::triggered, this, [this] { ExportExcel(false); });
    connect(acPivot, &QAction::triggered, this, [this] { ExportExcel(true); });
    connect(acHtml, &QAction::triggered, this, [this] { ExportHtml(); });
    connect(acOpen, &QAction::triggered, this, [this] { OpenRow(); });
    connect(wwDBGrid1, &QTableView::doubleClicked, this, [this] { OpenRow(); });
    connect(wwDBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { TitleClick(c); });
    // Navigation does nothing while no result is open.
    connect(acFirst, &QAction::triggered, this, [this] { if (dm_->AQ->active()) dm_->AQ->first(); });
    connect(acPrior, &QAction::triggered, this, [this] { if (dm_->AQ->active()) dm_->AQ->prior(); });
    connect(acNext, &QAction::triggered, this, [this] { if (dm_->AQ->active()) dm_->AQ->next(); });
    connect(acLast, &QAction::triggered, this, [this] { if (dm_->AQ->active()) dm_->AQ->last(); });
    connect(acClose, &QAction::triggered, this, [this] { CloseWindow(); });
    // Runs last, since it resets panels and fills lists created above.
    FormCreate();
}

TfrmRapporter::~TfrmRapporter()
{
    // Drops every connection from dsAQ's signals to this window before the window's members are
    // torn down.
    dsAQ->disconnect(this);
}

void TfrmRapporter::CreatePanels()
{
    // Each kPanels entry gets a hidden row widget in pnlSok, stored in panels_ under its number.
    // Which widgets the row holds depends on the kind, and AddConditions later reads them by the
    // same kind.
    auto* layout = new QVBoxLayout(pnlSok);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(1);
    const QStringList textModes{QStringLiteral("Inneh."), QStringLiteral("Begyn"), QStringLiteral("Er lik")};
    // Code panels offer no "Inneh." mode.
    const QStringList codeModes{QStringLiteral("Er lik"), QStringLiteral("Begyn")};
    for (const TPanelDef& def : kPanels) {
        TPanel p;
        const QString no = QString::number(def.no);
        p.panel = new QWidget(pnlSok);
        p.panel->setObjectName(QStringLiteral("pnl") + no);
        auto* row = new QHBoxLayout(p.panel);
        row->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(QString::fromUtf8(def.label), p.panel);
        label->setFixedWidth(90);
        row->addWidget(label);
        switch (def.kind) {
        case TPanelKind::Text:
        case TPanelKind::Code: {
            p.mode = new QComboBox(p.panel);
            p.mode->setObjectName(QStringLiteral("cbMode") + no);
            p.mode->addItems(def.kind == TPanelKind::Code ? codeModes : textModes);
            // acResetExecute selects this added mode, the last entry, for panel 99.
            if (def.no == 99) p.mode->addItem(QStringLiteral("End på"));
            p.edit = new QLineEdit(p.panel);
            p.edit->setObjectName(QStringLiteral("ed") + no);
            label->setBuddy(p.edit);
            row->addWidget(p.mode);
            row->addWidget(p.edit, 1);
            if (def.kind == TPanelKind::Code) {
                // A list of codes matches any of them, whatever the mode.
                QComboBox* mode = p.mode;
                connect(p.edit, &QLineEdit::textChanged, mode,
                        [mode](const QString& text) { mode->setEnabled(!text.contains(QLatin1Char(','))); });
            }
            break;
        }
        case TPanelKind::Date: {
            p.use = new QCheckBox(QStringLiteral("Bruk"), p.panel);
            p.use->setObjectName(QStringLiteral("cbBruk") + no);
            p.mode = new QComboBox(p.panel);
            p.mode->setObjectName(QStringLiteral("cbMode") + no);
            p.mode->addItems({QStringLiteral("Er lik"), QStringLiteral("Fra")});
            p.first = new TDateField(p.panel);
            p.first->setObjectName(QStringLiteral("dtFra") + no);
            p.toMode = new QComboBox(p.panel);
            p.toMode->setObjectName(QStringLiteral("cbTil") + no);
            p.toMode->addItems({QStringLiteral("Til"), QStringLiteral("Til/med")});
            p.second = new TDateField(p.panel);
            p.second->setObjectName(QStringLiteral("dtTil") + no);
            row->addWidget(p.use);
            row->addWidget(p.mode);
            row->addWidget(p.first);
            row->addWidget(p.toMode);
            row->addWidget(p.second);
            row->addStretch(1);
            const int n = def.no;
            // Checking "Bruk" or switching between "Er lik" and "Fra" re-evaluates which date
            // widgets are enabled and shown.
            connect(p.use, &QCheckBox::toggled, this, [this, n] { UpdateDateRow(n); });
            connect(p.mode, &QComboBox::currentIndexChanged, this, [this, n] { UpdateDateRow(n); });
            break;
        }
        case TPanelKind::Year:
            // The year panel is the only one of its kind, so a single cbAar member serves it.
            cbAar = new QComboBox(p.panel);
            cbAar->setObjectName(QStringLiteral("cbAar"));
            label->setBuddy(cbAar);
            row->addWidget(cbAar);
            row->addStretch(1);
            break;
        case TPanelKind::Addressee:
            vxAdr = new TVxLookUp(p.panel);
            vxAdr->setObjectName(QStringLiteral("vxAdr"));
            vxAdr->setToolTip(QStringLiteral("Velg adressat og klikk \"Kjør\""));
            // Without dmLookup the lookup is left unconfigured.
            if (dmLookup) SetLookUp(*vxAdr, {dmLookup->tNMkadr, "REKV", "NAVN#NAVN2#ADRESSE#POSTNR", "", "", "NMKADR2"});
            label->setBuddy(vxAdr);
            {
                // The chosen addressee's name and address show right of the
                // code, a line each; the hint has the line under them, so
                // neither covers the other: the room between the code and the
                // hint grows with the lines of the name.
                auto* column = new QVBoxLayout;
                column->setSpacing(2);
                column->addWidget(vxAdr, 0, Qt::AlignLeft);
                auto* room = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
                column->addSpacerItem(room);
                auto* hint = new QLabel(QStringLiteral("Velg adressat og klikk \"Kjør\""), p.panel);
                hint->setObjectName(QStringLiteral("lblAdrHint"));
                column->addWidget(hint, 0, Qt::AlignLeft);
                column->addStretch(1);
                row->addLayout(column, 1);
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                TVxLookUp* edit = vxAdr;
                QLabel* name = vxAdr->FindLabel();
                // Sets the spacer to how far the name label's bottom reaches below the code edit's
                // bottom: an edit ending at 20 and a label ending at 52 give 32 pixels, and a
                // hidden label gives 0. The early return when the height is unchanged stops the
                // loop in which invalidate re-lays out, moves the label and fires the filter
                // again.
                new TOnResize(name, [edit, name, room, column] {
                    const int below = name->isHidden() ? 0 : name->geometry().bottom() - edit->geometry().bottom();
                    if (room->sizeHint().height() == std::max(0, below)) return;
                    room->changeSize(0, std::max(0, below), QSizePolicy::Fixed, QSizePolicy::Fixed);
                    column->invalidate();
                });
            }
            break;
        }
        layout->addWidget(p.panel);
        // Every panel starts hidden; ShowPanels decides which show.
        p.panel->hide();
        // TPanel holds widget pointers, so the copy in the map and later copies out of it share
        // the same widgets.
        panels_.insert(def.no, p);
    }
}

void TfrmRapporter::FormCreate()
{
    // Reset first, so every panel starts from its default before the report list and years are
    // filled.
    acResetExecute();
    try {
        dm_->DoCreate();
        dbLookupSQL->addItems(dm_->ReportNames());
    } catch (const std::exception& e) {
        Dialogs::current().error(QString::fromUtf8(e.what()));
    }
    // No report is preselected, so acRunExecute does nothing until the user chooses one.
    dbLookupSQL->setCurrentIndex(-1);
    const int year = Today().year();
    // Year Y gives Y down to Y-20, 21 entries, newest first and selected.
    for (int y = year; y >= year - 20; --y) cbAar->addItem(QString::number(y));
    cbAar->setCurrentIndex(0);
}

void TfrmRapporter::ChooseReport(const QString& navn)
{
    // The grid stays hidden and the search panel shown until the new report is run.
    report_ = dm_->Report(navn);
    ShowPanels();
    wwDBGrid1->hide();
    acSok->setChecked(true);
    edHidden->setFocus();
}

void TfrmRapporter::ShowPanels()
{
    // The old result belongs to the previous report and is closed.
    dm_->AQ->close();
    lblAntall->clear();
    const bool history = report_.IsHistory();
    for (auto it = panels_.cbegin(); it != panels_.cend(); ++it)
        it.value().panel->setVisible(history ? it.key() == 16 : report_.Offers(it.key()) && it.key() != 16);
}

void TfrmRapporter::UpdateDateRow(int no)
{
    const TPanel p = panels_.value(no);
    // Panels without a "Bruk" box are not date panels and are left alone.
    if (!p.use) return;
    const bool on = p.use->isChecked();
    const bool range = p.mode->currentText() == QLatin1String("Fra");
    // Enabled follows "Bruk", while the second date and its mode show only for "Fra", checked or
    // not.
    p.mode->setEnabled(on);
    p.first->setEnabled(on);
    p.toMode->setEnabled(on);
    p.second->setEnabled(on);
    p.toMode->setVisible(range);
    p.second->setVisible(range);
}

void TfrmRapporter::acResetExecute()
{
    dm_->AQ->close();
    lblAntall->clear();
    for (auto it = panels_.begin(); it != panels_.end(); ++it) {
        TPanel& p = it.value();
        // Mode index 0 everywhere, except panel 99, which gets its last mode.
        if (p.mode) p.mode->setCurrentIndex(it.key() == 99 ? p.mode->count() - 1 : 0);
        if (p.edit) p.edit->clear();
        if (p.use) {
            p.use->setChecked(false);
            // Date panels go back to unchecked, today to today, and "Til". UpdateDateRow then
            // disables their widgets to match.
            p.first->setDate(Today());
            p.second->setDate(Today());
            p.toMode->setCurrentIndex(0);
            UpdateDateRow(it.key());
        }
    }
    // The year is not reset; cbAar keeps its choice.
    if (vxAdr) vxAdr->clear();
}

void TfrmRapporter::AddConditions(TReportConditions& conditions) const
{
    // Walks kPanels, not panels_, so conditions are added in the table's order. Every number is
    // looked up in panels_, which CreatePanels filled with all of them.
    for (const TPanelDef& def : kPanels) {
        const TPanel p = panels_.value(def.no);
        if (p.panel->isHidden()) continue;
        const QString field = QString::fromUtf8(def.field);
        switch (def.kind) {
        case TPanelKind::Text: conditions.Text(field, p.mode->currentText(), p.edit->text()); break;
        case TPanelKind::Code: conditions.Code(field, p.mode->currentText(), p.edit->text()); break;
        case TPanelKind::Date:
            if (p.use->isChecked())
                conditions.Date(field, p.mode->currentText(), p.toMode->currentText(), p.first->date(), p.second->date());
            break;
        // A visible year panel always adds its year.
        case TPanelKind::Year: conditions.Year(cbAar->currentText().toInt()); break;
        // The addressee is used only by history reports, through AdrHistorySql.
        case TPanelKind::Addressee: break;
        }
    }
}

void TfrmRapporter::acRunExecute()
{
    // The old result goes first: whatever happens below, no rows of an
    // earlier run stay on the screen as if they were this one's.
    dm_->AQ->close();
    lblAntall->clear();
    if (report_.Navn.isEmpty()) return;
    // A report runs only for a user with read rights on MHV.
    if (!User().Has(akMhv, rtRead)) {
        Dialogs::current().warning(QStringLiteral("Du har ikke adgang til denne rutinen!"),
                                   QStringLiteral("Adgangskontroll"));
        return;
    }
    TSqlStatement statement;
    if (report_.IsHistory()) {
        // A history of nobody lists nothing.
        statement = AdrHistorySql(vxAdr->text().trimmed().isEmpty() ? QString() : vxAdr->text());
    } else {
        TReportConditions conditions;
        AddConditions(conditions);
        statement = conditions.Statement(report_.Sql);
    }
    try {
        // The wait cursor is restored on both paths, and before any message box.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        dm_->Run(statement);
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        // A failed run closes the query again, so no partial result shows, and the failure is
        // traced before the message.
        dm_->AQ->close();
        TraceFailure(QStringLiteral("Rapport ") + report_.Navn, e);
        Dialogs::current().error(QStringLiteral("Rapporten \"") + report_.Navn + QStringLiteral("\" kunne ikke kjøres:\r")
                                     + QString::fromUtf8(e.what()),
                                 QStringLiteral("Rapporter"));
        return;
    }
    // The grid is set up only after a successful run.
    AfterRun();
}

void TfrmRapporter::AfterRun()
{
    zv::db::SqlDataSet* aq = dm_->AQ;
    // Without an open result the grid stays hidden.
    if (!aq->active()) return;
    wwDBGrid1->show();
    QStringList columns;
    for (int i = 0; i < aq->fieldCount(); ++i) {
        zv::db::Field* f = aq->fieldAt(i);
        const QString name = f->name().toLower();
        // The two id columns are hidden, so they never join columns or the sort.
        if (name == QLatin1String("virid") || name == QLatin1String("tsnid")) f->setVisible(false);
        if (name == QLatin1String("overskrift")) f->setDisplayWidth(50);
        // A date shows whole, digits being wider than the average letter.
        if (f->type() == zv::db::FieldType::Date) f->setDisplayWidth(12);
        else if (f->type() == zv::db::FieldType::String && f->size() > 0 && f->size() < 8) f->setDisplayWidth(f->size() + 2);
        if (f->visible()) columns << f->name();
    }
    // The model shows only the visible fields, in query order.
    model_->setColumns(columns);
    sortField_.clear();
    descending_ = false;
    if (!columns.isEmpty()) {
        // The result starts sorted ascending on the first visible column.
        sortField_ = columns.first();
        aq->addIndex(QStringLiteral("sort"), sortField_);
        aq->setIndexName(QStringLiteral("sort"));
    }
    aq->first();
    // The count label is also what Footer returns.
    lblAntall->setText(QStringLiteral("   Antall: ") + QString::number(aq->recordCount()));
}

void TfrmRapporter::TitleClick(int column)
{
    zv::db::SqlDataSet* aq = dm_->AQ;
    const zv::db::Field* f = model_->columnField(column);
    if (!aq->active() || !f) return;
    // Clicking the sorted column flips its direction, and clicking another starts ascending: A
    // ascending, click A gives descending, A again ascending, then B ascending.
    descending_ = f->name() == sortField_ && !descending_;
    sortField_ = f->name();
    aq->addIndex(QStringLiteral("sort"), sortField_, {false, descending_});
    aq->setIndexName(QStringLiteral("sort"));
}

int TfrmRapporter::RowCount() const
{
    // 0 while no result is open.
    return dm_->AQ->active() ? dm_->AQ->recordCount() : 0;
}

QString TfrmRapporter::Footer() const
{
    return lblAntall->text();
}

bool TfrmRapporter::HasRows(const QString& caption) const
{
    // Used as the guard of opening a row and of the exports: with no rows it tells the user and
    // refuses.
    if (dm_->AQ->active() && !dm_->AQ->isEmpty()) return true;
    Dialogs::current().information(QStringLiteral("Ingen poster!"), caption);
    return false;
}

void TfrmRapporter::OpenRow()
{
    if (!HasRows()) return;
    zv::db::SqlDataSet* aq = dm_->AQ;
    auto column = [aq](const QString& name) {
        const zv::db::Field* f = aq->findField(name);
        return f ? f->asString() : QString();
    };
    // The target comes from the report number, the current row's columns by name (empty text for a
    // missing column) and the chosen year, even when the year panel is hidden.
    const std::optional<THistoryTarget> target =
        ReportRowTarget(ReportNumber(report_.SqlId), column, cbAar->currentText().toInt());
    // Opens nothing when no target comes back or its key is blank.
    if (target && !target->Key.trimmed().isEmpty()) ShowRecord(target->Kind, target->Key, target->Tag);
}

void TfrmRapporter::ExportExcel(bool pivot)
{
    if (!HasRows()) return;
    // The progress bar shows only while the export runs.
    pBar->show();
    if (pivot)
        GridToExcelPivot(wwDBGrid1, pBar);
    else
        GridToExcelSheet(QStringLiteral("MHV_Rapp"), report_.Navn,
                         QStringLiteral("Rapport: ") + Today().toString(QStringLiteral("dd.MM.yyyy")), pBar, wwDBGrid1);
    pBar->hide();
}

void TfrmRapporter::ExportHtml()
{
    if (!HasRows()) return;
    const int count = dm_->AQ->recordCount();
    // Only more than 1000 rows asks first; exactly 1000 goes ahead.
    if (count > 1000
        && !Dialogs::current().yesNo(QStringLiteral("Tabellen har ") + QString::number(count) + QStringLiteral(" poster.\r")
                                         + QStringLiteral("Det tar litt tid å overføre til HTML.\r")
                                         + QStringLiteral("Vil du likevel fortsette?"),
                                     QStringLiteral("Mange...")))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Reads the grid's titles and rows in the grid's order, then builds one list of cell texts per
    // row.
    const GridContent content = ReadGrid(wwDBGrid1);
    QList<QStringList> rows;
    rows.reserve(int(content.rows.size()));
    for (zv::db::Bookmark b : content.rows) rows << content.rowTexts(b);
    const QString html = ReportHtmlTable(report_.Navn, content.titles, rows);
    const QString file = TemporaryExportFile(QStringLiteral("MHVRapport"), QStringLiteral("html"));
    QFile out(file);
    // Success needs a path, an opened file, a write that did not fail and a flush. The first
    // failing step skips the rest.
    const bool written = !file.isEmpty() && out.open(QIODevice::WriteOnly | QIODevice::Truncate)
                         && out.write(html.toUtf8()) >= 0 && out.flush();
    out.close();
    QApplication::restoreOverrideCursor();
    // The message names the path, which may be empty.
    if (!written) {
        Dialogs::current().error(QStringLiteral("Kunne ikke skrive HTML-filen ") + file);
        return;
    }
    OpenExportedFile(file, QStringLiteral("HTML..."));
}

void TfrmRapporter::CloseWindow()
{
    // The main window's header names the docked window; it names none now.
    if (auto* header = window()->findChild<QToolButton*>(QStringLiteral("sbHeader"))) header->setText(QString());
    // Detaches the window from its docked panel through the grid manager.
    TGridManager::TakeOffPanel(this);
}
