// What the lists, tabs, search panels and find dialogs call their columns:
// a Norwegian title for every one, never the name a table file gives the
// field. The find dialog of every lookup name and of every lookup edit of the
// record windows, every registered list class and every outlook item's list
// are opened on the demo folder, and the lists users named are looked at
// closer.
#include "DemoProgram.h"
#include "WhenShown.h"

#include "core/zvDmLookup.h"
#include "core/zvTableConst.h"
#include "framework/FormClassRegistry.h"
#include "framework/RecordWindowRegistry.h"
#include "framework/VxLookUp.h"
#include "framework/VxLookDlg.h"
#include "framework/uSearchFrame.h"
#include "registers/frmBrwMhvMain.h"
#include "registers/zvBrowseAdrMain.h"
#include "registers/zvBrwSaksbeh.h"
#include "laboratory/zvOnline.h"
#include "archive/zvBrwPostListe.h"

#include "db/GridModel.h"

#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <set>

using zv::test::ClickTab;

namespace {

// Every field name the dictionary's tables give, upper case.
const std::set<QString>& DictionaryNames()
{
    static const std::set<QString> names = [] {
        std::set<QString> all;
        for (const TableDef& def : TableDictionary()) {
            const QStringList parts = QString::fromLatin1(def.fields).split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (qsizetype i = 0; i + 3 < parts.size(); i += 4) all.insert(parts[i].toUpper());
        }
        return all;
    }();
    return names;
}

// Whether a title a user sees is a raw name: empty, a field name of the
// files (of `fieldName`'s column or of any table), or written as one: only
// capitals, digits, "_" and blanks, longer than an abbreviation.
bool IsRaw(QString text, const QString& fieldName = {})
{
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':'))) text.chop(1);
    static const QRegularExpression likeAFieldName(QStringLiteral("^[A-ZÆØÅ0-9_ ]{4,}$"));
    return text.isEmpty() || DictionaryNames().count(text) > 0
           || (!fieldName.isEmpty() && text == text.toUpper() && IsRawFieldLabel(text, fieldName))
           || likeAFieldName.match(text).hasMatch();
}

// The raw titles among the visible columns of a grid: "column = title".
QStringList RawColumns(const QTableView* view, const zv::db::GridModel* model)
{
    QStringList raw;
    if (!view || !model) return {QStringLiteral("(ingen tabell)")};
    for (int c = 0; c < model->columnCount(); ++c) {
        if (view->isColumnHidden(c) || view->horizontalHeader()->isSectionHidden(c)) continue;
        const QString title = model->headerData(c, Qt::Horizontal).toString();
        const zv::db::Field* f = model->columnField(c);
        if (IsRaw(title, f ? f->name() : QString())) raw << (f ? f->name() : QString::number(c)) + QStringLiteral(" = ") + title;
    }
    return raw;
}

// The raw titles of a list: its columns, and the rows of its search panel
// (shown through "Sø&k" and hidden again).
QStringList RawTitles(TfrmBrowse* list)
{
    QTableView* grid = nullptr;
    for (QTableView* v : list->findChildren<QTableView*>())
        if (v->model() == list->Model()) grid = v;
    QStringList raw = RawColumns(grid, list->Model());
    if (auto* find = list->findChild<QAction*>(QStringLiteral("acFind")); find && find->isEnabled()) {
        find->trigger();
        for (const TSearchFrame* row : list->findChildren<TSearchFrame*>())
            if (!row->isHidden() && IsRaw(row->lblCaption->text(), row->FieldName()))
                raw << QStringLiteral("søk ") + row->FieldName() + QStringLiteral(" = ") + row->lblCaption->text();
        if (find->isChecked()) find->trigger();
    }
    return raw;
}

// The raw texts of a find dialog: its columns, its orders, and its title.
QStringList RawTitles(TfrmLookDlg* dlg)
{
    QStringList raw = RawColumns(dlg->dgSearch, dlg->model);
    for (int i = 0; i < dlg->cbOrder->count(); ++i)
        if (IsRaw(dlg->cbOrder->itemText(i))) raw << QStringLiteral("Sorter etter ") + dlg->cbOrder->itemText(i);
    if (!dlg->windowTitle().startsWith(QStringLiteral("Søk – ")) || IsRaw(dlg->windowTitle().mid(6)))
        raw << QStringLiteral("vindu ") + dlg->windowTitle();
    return raw;
}

// A click on a list's column title, where the mouse would click it.
void ClickTitle(TfrmBrowse* list, int column)
{
    QTableView* grid = nullptr;
    for (QTableView* v : list->findChildren<QTableView*>())
        if (v->model() == list->Model()) grid = v;
    ASSERT_NE(grid, nullptr);
    QHeaderView* header = grid->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// The search label of a list's tool bar, wherever the bar is docked.
QString SearchLabel(TfrmBrowse* list, QWidget* main)
{
    for (QWidget* w : {static_cast<QWidget*>(list), main})
        for (QLabel* l : w->findChildren<QLabel*>(QStringLiteral("lblSok")))
            if (l->isVisible() || w == list) return l->text();
    return QStringLiteral("(ingen søkeetikett)");
}

class ColumnTitles : public zv::test::DemoProgram {
protected:
    void SetUp() override
    {
        DemoProgram::SetUp();
        logIn();
        // A window that comes up in front of the list (a question, a dialog
        // asking what to list) is left with Esc, as a user who only looks.
        // A find dialog is left to the test that opens it, but for the sweeps
        // over every list, where one that comes up unasked is closed too.
        // A popup menu goes the same way.
        modalCloser_.setInterval(50);
        QObject::connect(&modalCloser_, &QTimer::timeout, [this] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                closedModals_ << popup->objectName();
                popup->close();
            }
            if (QWidget* modal = QApplication::activeModalWidget();
                modal && (closeFindDialogs_ || modal->objectName() != QLatin1String("frmLookDlg"))) {
                closedModals_ << modal->objectName();
                if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
                else modal->close();
            }
        });
        modalCloser_.start();
    }

    void TearDown() override
    {
        modalCloser_.stop();
        sweepScope_.reset();
        sweepDialogs_.reset();
        DemoProgram::TearDown();
    }

    // The find dialog of a lookup name, opened through the lookup module
    // as "Tabeller" and the record windows open it; its raw texts.
    QStringList findDialogOf(const QString& name, QString* title = nullptr)
    {
        QStringList raw;
        int shown = 0;
        WhenShown driver(QStringLiteral("frmLookDlg"), [&](QWidget* w) {
            auto* dlg = qobject_cast<TfrmLookDlg*>(w);
            if (!dlg) return;
            ++shown;
            raw = RawTitles(dlg);
            if (title) *title = dlg->windowTitle();
            dlg->btnCancel->click();
        });
        QString code;
        dmLookup->LookupCode(name, code);
        EXPECT_EQ(shown, 1) << name.toStdString();
        EXPECT_TRUE(code.isEmpty());
        return raw;
    }

    // For the sweeps over every list: a question a list asks on its way
    // (what to list, whether to go on) gets its cancelling answer, a box
    // that only informs is taken as read, and a find dialog that comes up
    // unasked is closed; none of it fails the sweep, which looks at titles.
    void sweepAnswers()
    {
        closeFindDialogs_ = true;
        sweepDialogs_ = std::make_unique<zv::sys::ScriptedDialogs>([](const QString&) {});
        sweepScope_ = std::make_unique<zv::sys::ScopedDialogs>(*sweepDialogs_);
    }

    // A list shown by the sweeps: its raw titles and quick-search label,
    // then closed.
    QStringList rawTitlesOf(TfrmBrowse* list)
    {
        QStringList raw = RawTitles(list);
        if (const QString label = SearchLabel(list, main.get()); IsRaw(label))
            raw << QStringLiteral("søkeetikett ") + label;
        list->close();
        QApplication::processEvents();
        return raw;
    }

    QTimer modalCloser_;
    bool closeFindDialogs_ = false;
    std::unique_ptr<zv::sys::ScriptedDialogs> sweepDialogs_;
    std::unique_ptr<zv::sys::ScopedDialogs> sweepScope_;
    QStringList closedModals_;
};

// The code kinds the windows look up by a name "<kind>Koder" (the archive
// codes, the K-codes); every other name comes from the lookup module.
const char* const kCodeKindNames[] = {"aKoder", "bKoder", "cKoder", "MKoder", "ZKoder"};

TEST_F(ColumnTitles, EveryFindDialogOfTheLookupModuleTitlesItsColumnsOrdersAndWindow)
{
    QStringList names = LookupFindNames();
    EXPECT_GE(names.size(), 10);
    for (const char* name : kCodeKindNames) names << QString::fromLatin1(name);
    for (const QString& name : names) {
        const QStringList raw = findDialogOf(name);
        EXPECT_TRUE(raw.isEmpty()) << name.toStdString() << ": " << raw.join(QStringLiteral(", ")).toStdString();
    }
}

TEST_F(ColumnTitles, AFindDialogSaysWhatItSeeks)
{
    const struct {
        const char* name;
        const char* title;
    } cases[] = {
        {"Post", "Søk – Postnumre"},
        {"Kommune", "Søk – Kommuner"},
        {"Bransje", "Søk – Bransjer"},
        {"Land", "Søk – Land"},
        {"Analyser", "Søk – Analyser"},
        {"Kjede", "Søk – Kjede"},
    };
    for (const auto& c : cases) {
        QString title;
        findDialogOf(QString::fromLatin1(c.name), &title);
        EXPECT_EQ(title, QString::fromUtf8(c.title)) << c.name;
    }
}

// Every list class the program registers, each built alone on a bare panel
// (as a window of another subsystem builds it, with no list around it), then
// docked in the main window's list panel as a tab or an action docks it.
TEST_F(ColumnTitles, EveryRegisteredListTitlesItsColumnsAndSearchRows)
{
    sweepAnswers();
    int lists = 0;
    for (const QString& className : RegisteredFormClasses()) {
        SCOPED_TRACE(className.toStdString());
        {
            QWidget panel;
            panel.resize(800, 500);
            const std::unique_ptr<QWidget> alone(FormClassOf(className)(&panel));
            ASSERT_NE(alone, nullptr);
            alone->show();
            QApplication::processEvents();
        }
        TfrmBrowse* list = ShowListClass(main.get(), className, main->pnlBrowseMain, QStringLiteral("titler") + className);
        if (!list) continue;
        ++lists;
        const QStringList raw = rawTitlesOf(list);
        EXPECT_TRUE(raw.isEmpty()) << className.toStdString() << ": " << raw.join(QStringLiteral(", ")).toStdString();
    }
    EXPECT_GE(lists, 35);
}

// Every outlook item that shows a list, clicked as a user clicks it.
TEST_F(ColumnTitles, EveryOutlookItemsListTitlesItsColumnsAndSearchRows)
{
    sweepAnswers();
    int lists = 0;
    for (QToolButton* item : main->vsOutlookMain->findChildren<QToolButton*>()) {
        if (!item->objectName().startsWith(QLatin1String("item"))) continue;
        const QString action = item->objectName().mid(4);
        SCOPED_TRACE(action.toStdString());
        for (QWidget* w = item; w; w = w->parentWidget())
            if (main->vsOutlookMain->indexOf(w) >= 0) main->vsOutlookMain->setCurrentWidget(w);
        if (!item->isVisible() || !item->isEnabled()) continue;
        GridManager->SetActiveForm(nullptr);
        QTest::mouseClick(item, Qt::LeftButton);
        auto* list = qobject_cast<TfrmBrowse*>(GridManager->ActiveForm());
        if (!list) continue;
        ++lists;
        const QStringList raw = rawTitlesOf(list);
        EXPECT_TRUE(raw.isEmpty()) << action.toStdString() << ": " << raw.join(QStringLiteral(", ")).toStdString();
    }
    EXPECT_GE(lists, 8);
}

// The find dialog of every lookup edit of every registered record window,
// on a new record (nothing typed to search for), answered as it comes up.
TEST_F(ColumnTitles, EveryLookupEditsFindDialogTitlesItsColumnsOrdersAndWindow)
{
    sweepAnswers();
    int shown = 0;
    for (const QString& className : TRecordWindowRegistry::Instance().ClassNames()) {
        SCOPED_TRACE(className.toStdString());
        std::unique_ptr<TLookupRecordWindow> window = CreateRecordWindow(className);
        auto* holder = dynamic_cast<TEditFormWindow*>(window.get());
        TfrmEdit* form = holder ? holder->Form() : nullptr;
        if (!form || !form->EditTable() || !form->EditTable()->active()) continue;
        form->show();
        holder->BeginNew();
        QApplication::processEvents();
        QList<QPointer<TVxLookUp>> edits;
        for (TVxLookUp* edit : form->findChildren<TVxLookUp*>()) edits << edit;
        const QPointer<TfrmEdit> alive(form);
        for (const QPointer<TVxLookUp>& edit : edits) {
            if (!edit || !alive) continue;   // rebuilt by the window meanwhile
            const std::string name = edit->objectName().toStdString();
            QStringList raw;
            QString title;
            bool asked = false;
            edit->RunDialog = [&](TfrmLookDlg& dlg) {
                asked = true;
                raw = RawTitles(&dlg);
                title = dlg.windowTitle();
                return int(QDialog::Rejected);
            };
            edit->OpenDialog();
            if (edit) edit->RunDialog = {};
            if (!asked) continue;
            ++shown;
            EXPECT_TRUE(raw.isEmpty()) << className.toStdString() << " " << name << " ("
                                       << title.toStdString() << "): " << raw.join(QStringLiteral(", ")).toStdString();
        }
        if (!alive) {
            ADD_FAILURE() << className.toStdString() << ": the window went while its find dialogs were opened";
            continue;
        }
        if (form->EditTable()->editing()) form->EditTable()->cancel();
        form->close();
        window.reset();
        QApplication::processEvents();
    }
    EXPECT_GE(shown, 60);
}

TEST_F(ColumnTitles, TheUserListSaysInitialerAndEPost)
{
    main->Verkty1->aboutToShow();
    main->Brukerbehandling1->trigger();
    auto* list = shownList<TfrmBrwSaksbeh>();
    ASSERT_NE(list, nullptr);
    QStringList titles;
    for (int c = 0; c < list->Model()->columnCount(); ++c) titles << list->Model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Initialer"), QStringLiteral("Navn"), QStringLiteral("Stilling"),
                                   QStringLiteral("Telefon"), QStringLiteral("E-post")}));
    // A click on the first title names its search field after it.
    ClickTitle(list, 0);
    EXPECT_EQ(SearchLabel(list, main.get()), QStringLiteral("Initialer:"));
    EXPECT_TRUE(RawTitles(list).isEmpty()) << RawTitles(list).join(QStringLiteral(", ")).toStdString();
}

TEST_F(ColumnTitles, TheAttachedAddresseeTabsTitleNameVisitingAddressAndMunicipality)
{
    for (const char* caption : {"Tilknyttet til", "Tilknyttede adressater"}) {
        TfrmBrowseAdrMain* addressees = nullptr;
        // SE0507 is attached to SE0501, so SE0501 has an attached addressee.
        const bool toParent = QString::fromUtf8(caption) == QLatin1String("Tilknyttet til");
        auto* tab = addresseeTab<TfrmBrowse>(toParent ? QStringLiteral("SE0507") : QStringLiteral("SE0501"),
                                             QString::fromUtf8(caption), &addressees);
        if (!tab) continue;
        QStringList titles;
        for (int c = 0; c < tab->Model()->columnCount(); ++c) titles << tab->Model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_TRUE(titles.contains(QStringLiteral("Navn"))) << titles.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(titles.contains(QStringLiteral("Besøksadresse"))) << titles.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(titles.contains(QStringLiteral("Kommunenr."))) << titles.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(RawTitles(tab).isEmpty()) << caption << ": " << RawTitles(tab).join(QStringLiteral(", ")).toStdString();
    }
}

TEST_F(ColumnTitles, TheFindingsOfAnInspectionSayGjelder)
{
    click("acBefaring");
    auto* inspections = shownList<TfrmBrwMhvMain>();
    ASSERT_NE(inspections, nullptr);
    auto* inspection = openRecordWindow<TfrmEdit>(inspections, false);
    ASSERT_NE(inspection, nullptr);
    auto* pages = inspection->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    ClickTab(pages, QStringLiteral("Undersøkelser"));
    TfrmBrowse* findings = nullptr;
    for (TfrmBrowse* l : inspection->findChildren<TfrmBrowse*>())
        if (l->objectName().contains(QLatin1String("frmBrwMhvMhd"))) findings = l;
    ASSERT_NE(findings, nullptr);
    QStringList titles;
    for (int c = 0; c < findings->Model()->columnCount(); ++c) titles << findings->Model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_TRUE(titles.contains(QStringLiteral("Gjelder"))) << titles.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(RawTitles(findings).isEmpty()) << RawTitles(findings).join(QStringLiteral(", ")).toStdString();
}

TEST_F(ColumnTitles, TheOnlineClientsSayTypeAndSistSendt)
{
    auto* clients = addresseeTab<TfrmBrwOnline>(QStringLiteral("VV0503"), QStringLiteral("Oppdragsgivere Online"));
    ASSERT_NE(clients, nullptr);
    QStringList titles;
    for (int c = 0; c < clients->Model()->columnCount(); ++c) titles << clients->Model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_TRUE(titles.contains(QStringLiteral("Type"))) << titles.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(titles.contains(QStringLiteral("Sist sendt"))) << titles.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(RawTitles(clients).isEmpty()) << RawTitles(clients).join(QStringLiteral(", ")).toStdString();
}

TEST_F(ColumnTitles, ThePostListsSearchSaysAar)
{
    WhenShown driver(QStringLiteral("frmPostDialog"), [](QWidget* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    modalCloser_.stop();
    click("acPostliste");
    auto* list = qobject_cast<TfrmBrwPostListe*>(GridManager->ActiveForm());
    ASSERT_NE(list, nullptr);
    int year = -1;
    for (int c = 0; c < list->Model()->columnCount(); ++c)
        if (list->Model()->columnField(c) && list->Model()->columnField(c)->name() == QLatin1String("AAR")) year = c;
    ASSERT_GE(year, 0);
    EXPECT_EQ(list->Model()->headerData(year, Qt::Horizontal).toString(), QStringLiteral("År"));
    ClickTitle(list, year);
    EXPECT_EQ(SearchLabel(list, main.get()), QStringLiteral("År:"));
    EXPECT_TRUE(RawTitles(list).isEmpty()) << RawTitles(list).join(QStringLiteral(", ")).toStdString();
}

} // namespace
