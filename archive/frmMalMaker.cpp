/*
 * Runs the letter-template editor: a tool bar of actions, a record page bound to the template
 * table through a data source and grid model, and a page of merge-field lists. The templates
 * themselves are files shown in the word processor; the dialog tracks one active document, whether
 * it is a scratch file not yet saved under a user's name, and a list of scratch test letters that
 * done() removes. Connecting (acStartWordExecute or OpenTemplate) enables the word commands, and
 * acTestExecute insists on a saved template before RunTestMerge writes a letter into the folder
 * CheckTestFolder chose. Window geometry and the help-text choice persist in one registry section.
 */
#include "frmMalMaker.h"

#include "ArchiveMergeItems.h"
#include "LetterTemplates.h"
#include "MailMerge.h"
#include "dmMalMaker.h"
#include "frmMailMerge.h"

#include "core/uGlobals.h"
#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "framework/uHelp.h"
#include "office/TextDocument.h"
#include "office/WordProcessor.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"
#include "sys/Folders.h"
#include "sys/Registry.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QVBoxLayout>

#include <unistd.h>

using zv::sys::Dialogs;

namespace {

// Registry section holding the window geometry and the help-text choice.
const QString kWindows = QStringLiteral("MergeWindows");

// Each call returns the application's registry; callers read or write through the returned value.
zv::sys::Registry Settings()
{
    return zv::sys::Registry::application();
}

} // namespace

// The order of building matters: the record page binds its edits to dsMal and its grid to model_,
// so CreateModule comes first; the field page's context menu copies actions() when it is built, so
// CreateActions comes before it.
TfrmMalMaker::TfrmMalMaker(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMalMaker"));
    setWindowTitle(QStringLiteral("Flettefelt"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    SetHelpContext(this, kHelpContext);
    CreateModule();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    layout->addWidget(ToolBar1);
    CreateActions();
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);
    CreateRecordPage();
    CreateFieldPage();
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    layout->addWidget(StatusBar1);
    SetStatus(QStringLiteral("Word ikke tilkoblet"));
    // Word commands stay disabled until acStartWordExecute or OpenTemplate connects.
    EnableWordCommands(false);
    cbBruk->setCurrentIndex(0);
    // activated is not emitted for the index set above, so the first use's templates and the file
    // label are filled by calling UseChanged here.
    UseChanged();
    // Last, because the narrowest width uses minimumSizeHint of the finished layout.
    LoadFormPos();
}

TfrmMalMaker::~TfrmMalMaker()
{
    // The grid and the bound edits let go of the table before it goes.
    delete model_;
    delete dsMal;
}

// The editor lives in an inner block so it is destroyed, and its done() cleanup has run, before
// the main window gets its old state back; when no test folder is found or chosen the editor is
// never shown. A null mainWindow is neither minimised nor restored.
void RunTemplateEditor(QWidget* mainWindow)
{
    const Qt::WindowStates before = mainWindow ? mainWindow->windowState() : Qt::WindowNoState;
    if (mainWindow)
        mainWindow->showMinimized();
    {
        TfrmMalMaker editor;
        if (editor.CheckTestFolder()) {
            editor.acStartWordExecute();
            editor.exec();
        }
    }
    if (mainWindow) {
        mainWindow->setWindowState(before);
        mainWindow->show();
    }
}

// ---------------------------------------------------------------- building

void TfrmMalMaker::CreateModule()
{
    // DoCreate runs before the data source wraps tNMK50.
    dm_ = new TdmMalMaker(this);
    dm_->DoCreate();
    dsMal = new zv::db::DataSource(dm_->tNMK50, this);
    model_ = new zv::db::GridModel(dsMal, this);
    model_->setColumns({QStringLiteral("KODE"), QStringLiteral("TEKST")});
    // Any change of the current record, such as moving in the grid, refreshes the template file
    // label.
    connect(dsMal, &zv::db::DataSource::dataChange, this, [this] { KodeChanged(); });
}

void TfrmMalMaker::CreateActions()
{
    // The names here are what Action() looks up; renaming one breaks every Action("...") call with
    // the old name.
    const struct {
        const char* name;
        const char* text;
        QStyle::StandardPixmap icon;
        void (TfrmMalMaker::*run)();
        bool checkable;
    } actions[] = {
        {"acStartWord", "Kople til Word", QStyle::SP_MediaPlay, &TfrmMalMaker::acStartWordExecute, false},
        {"acNew", "Ny mal", QStyle::SP_FileIcon, &TfrmMalMaker::acNewExecute, false},
        {"acOpen", "Åpne mal", QStyle::SP_DialogOpenButton, &TfrmMalMaker::acOpenExecute, false},
        {"acTest", "Test fletting", QStyle::SP_DialogApplyButton, &TfrmMalMaker::acTestExecute, false},
        {"acSetField", "Skriv til Word", QStyle::SP_ArrowRight, &TfrmMalMaker::acSetFieldExecute, false},
        {"acSavePos", "Lagre vinduposisjoner", QStyle::SP_DialogSaveButton, &TfrmMalMaker::acSavePosExecute, false},
        {"acDoHelp", "Tilføy hjelptekst", QStyle::SP_MessageBoxInformation, &TfrmMalMaker::acDoHelpExecute, true},
        {"acHide", "Skjul / Ikke skjul hjelpetekst", QStyle::SP_TitleBarShadeButton, &TfrmMalMaker::acHideExecute, true},
    };
    for (const auto& a : actions) {
        auto* action = new QAction(style()->standardIcon(a.icon), QString::fromUtf8(a.text), this);
        action->setObjectName(QString::fromLatin1(a.name));
        action->setToolTip(action->text());
        action->setCheckable(a.checkable);
        // A check button's tick follows what its command did, not the click.
        connect(action, &QAction::triggered, this, [this, action, run = a.run] {
            // Qt has already toggled a checkable action when triggered fires, so this undoes it:
            // acHideExecute then flips the tick itself and acDoHelpExecute sets it from helpText_.
            if (action->isCheckable())
                action->setChecked(!action->isChecked());
            (this->*run)();
        });
        ToolBar1->addAction(action);
        // Also added to the dialog so actions() lists them for the field lists' context menu.
        addAction(action);
    }
    // Matches the default of helpText_; LoadWordPos later sets it from the stored choice.
    Action("acDoHelp")->setChecked(true);
}

void TfrmMalMaker::CreateRecordPage()
{
    auto* page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("tsRegistrer"));
    auto* grid = new QGridLayout(page);
    cbBruk = new QComboBox(page);
    cbBruk->setObjectName(QStringLiteral("cbBruk"));
    for (const LetterTemplates::Use& use : LetterTemplates::Uses())
        cbBruk->addItem(use.caption, use.letter);
    dbTekst = new QLineEdit(page);
    dbTekst->setObjectName(QStringLiteral("dbTekst"));
    dbKode = new QLineEdit(page);
    dbKode->setObjectName(QStringLiteral("dbKode"));
    new zv::db::LineEditBinder(dbTekst, dsMal, QStringLiteral("TEKST"));
    zv::db::LineEditOptions upper;
    upper.upperCase = true;
    // The code edit upper-cases what is typed.
    new zv::db::LineEditBinder(dbKode, dsMal, QStringLiteral("KODE"), upper);
    lblFil = new QLabel(QStringLiteral("..."), page);
    lblFil->setObjectName(QStringLiteral("lblFil"));
    grid->addWidget(new QLabel(QStringLiteral("Bruk ved:"), page), 0, 0);
    grid->addWidget(cbBruk, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Tekst:"), page), 1, 0);
    grid->addWidget(dbTekst, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Kode:"), page), 2, 0);
    grid->addWidget(dbKode, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Malfilen heter: "), page), 3, 0);
    grid->addWidget(lblFil, 3, 1);
    auto* buttons = new QHBoxLayout;
    const struct {
        const char* name;
        const char* text;
        int tag;
    } recordButtons[] = {{"bNy", "&Ny", 1}, {"bLagre", "&Lagre", 2}, {"bSlett", "&Slett", 3},
                         {"bAngre", "&Angre", 4}, {"bApne", "Å&pne", 5}};
    for (const auto& b : recordButtons) {
        auto* button = new QPushButton(QString::fromUtf8(b.text), page);
        button->setObjectName(QString::fromLatin1(b.name));
        // Return leaves a field; it clicks no button.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, tag = b.tag] { RecordButton(tag); });
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, 4, 0, 1, 2);
    wwDBGrid1 = CreateTemplateGrid(page, model_);
    grid->addWidget(wwDBGrid1, 5, 0, 1, 2);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(1, 1);
    PageControl1->addTab(page, QStringLiteral("&Registrer ny mal"));
    // activated fires only on a choice made by the user, not on setCurrentIndex.
    connect(cbBruk, &QComboBox::activated, this, [this] { UseChanged(); });
}

void TfrmMalMaker::CreateFieldPage()
{
    auto* page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("tsFlettefelt"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    obFields = new QToolBox(page);
    obFields->setObjectName(QStringLiteral("obFields"));
    // One menu shared by all lists, holding the actions that exist now; actions added later do not
    // appear in it.
    auto* menu = new QMenu(this);
    for (QAction* a : actions())
        menu->addAction(a);
    for (const LetterTemplates::FieldGroup& group : LetterTemplates::FieldGroups()) {
        auto* list = new QListWidget(obFields);
        // FieldList finds a list by this lbFelt<tag> name.
        list->setObjectName(QStringLiteral("lbFelt%1").arg(group.tag));
        list->setProperty("Tag", group.tag);
        list->addItems(group.items);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QListWidget::customContextMenuRequested, this,
                [list, menu](const QPoint& at) { menu->popup(list->viewport()->mapToGlobal(at)); });
        // A click shows the item's whole text as the list's tooltip.
        connect(list, &QListWidget::itemClicked, this, [list](QListWidgetItem* item) { list->setToolTip(item->text()); });
        connect(list, &QListWidget::itemDoubleClicked, this, [this] { acSetFieldExecute(); });
        obFields->addItem(list, group.caption);
    }
    // Null when no group has tag 1; acSetFieldExecute then reports that nothing is selected until
    // another page is chosen.
    activeList_ = FieldList(1);
    connect(obFields, &QToolBox::currentChanged, this,
            [this](int index) { activeList_ = qobject_cast<QListWidget*>(obFields->widget(index)); });
    layout->addWidget(obFields);
    PageControl1->addTab(page, QStringLiteral("&Flettefelt"));
}

QAction* TfrmMalMaker::Action(const char* name) const
{
    // Finds by object name; an unknown name gives null, which callers here dereference, so the
    // names must match the action table.
    return findChild<QAction*>(QString::fromLatin1(name));
}

QListWidget* TfrmMalMaker::FieldList(int tag) const
{
    return findChild<QListWidget*>(QStringLiteral("lbFelt%1").arg(tag));
}

QString TfrmMalMaker::StatusText() const
{
    return StatusBar1->currentMessage();
}

void TfrmMalMaker::SetStatus(const QString& text)
{
    StatusBar1->showMessage(text);
}

void TfrmMalMaker::EnableWordCommands(bool on)
{
    // acStartWord, acSavePos and acDoHelp are never disabled here.
    for (const char* name : {"acSetField", "acTest", "acHide", "acOpen", "acNew"})
        Action(name)->setEnabled(on);
}

// ---------------------------------------------------------------- positions

void TfrmMalMaker::LoadFormPos()
{
    // Without a primary screen a 1600 by 1000 area is assumed.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                           : QRect(0, 0, 1600, 1000);
    // Nine tool-bar buttons wide, and never narrower than the window's parts need.
    const int buttonWidth = ToolBar1->iconSize().width() + 12;
    // With 24-pixel icons a button is 36 wide and nine make 324; a stored width below this is
    // raised to it.
    const int narrowest = qMax(9 * buttonWidth, minimumSizeHint().width());
    const zv::sys::Registry settings = Settings();
    const int width = qMax(narrowest, settings.readInteger(kWindows, QStringLiteral("MergeWindowWidth"), narrowest));
    const int height = settings.readInteger(kWindows, QStringLiteral("MergeWindowHeight"), screen.height() - 35);
    const int top = settings.readInteger(kWindows, QStringLiteral("MergeWindowTop"), 0);
    // By default the window sits at the right edge: a screen 1920 wide and a window 400 wide give
    // left 1520, with top 0 and the full height less 35.
    const int left = settings.readInteger(kWindows, QStringLiteral("MergeWindowLeft"), screen.width() - width);
    setGeometry(left, top, width, height);
}

void TfrmMalMaker::LoadWordPos()
{
    // The word processor places its own window; what stays of the settings
    // is whether fields get their help text.
    helpText_ = Settings().readBool(kWindows, QStringLiteral("SetHelpText"), true);
    // Keeps the tick in step with the loaded value.
    Action("acDoHelp")->setChecked(helpText_);
}

void TfrmMalMaker::acSavePosExecute()
{
    zv::sys::Registry settings = Settings();
    // These are the keys LoadFormPos reads when the next editor opens.
    settings.writeInteger(kWindows, QStringLiteral("MergeWindowTop"), geometry().top());
    settings.writeInteger(kWindows, QStringLiteral("MergeWindowLeft"), geometry().left());
    settings.writeInteger(kWindows, QStringLiteral("MergeWindowWidth"), geometry().width());
    settings.writeInteger(kWindows, QStringLiteral("MergeWindowHeight"), geometry().height());
}

// ---------------------------------------------------------------- start and close

void TfrmMalMaker::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // RunTemplateEditor checks before showing; this covers a dialog shown without that check.
    if (!folderChecked_)
        CheckTestFolder();
    if (closeAtStart_)
        QTimer::singleShot(0, this, [this] { reject(); });
}

bool TfrmMalMaker::CheckTestFolder()
{
    // Set first, so a failed check is not repeated on show.
    folderChecked_ = true;
    // The user's own folder under the temporary folder: test letters and
    // new templates are nobody else's to read or to overwrite.
    TestFolder = zv::sys::Folders::privateTempFolder();
    if (!TestFolder.isEmpty() && QFileInfo(TestFolder).isDir())
        return true;
    Dialogs::current().information(QStringLiteral("Finner ikke \"temp\"-katalogen.\rDu må angi en mappe for testing selv."),
                                   QStringLiteral("Tempkatalog..."));
    // A test can set ChooseTestFolder to stand in for the folder dialog.
    TestFolder = ChooseTestFolder ? ChooseTestFolder()
                                  : QFileDialog::getExistingDirectory(this, QStringLiteral("Mappe for testing"),
                                                                      zv::sys::Folders::homeFolder());
    // mkpath also creates the chosen folder when it is missing; an empty choice or a failed
    // creation leaves no folder.
    if (TestFolder.isEmpty() || !QDir().mkpath(TestFolder)) {
        Dialogs::current().error(
            QStringLiteral("Kan ikke bruke funksjonene uten en testmappe.\rAvslutter Redigering av Maler nå."),
            QStringLiteral("Kan ikke fortsette..."));
        TestFolder.clear();
        // The next showEvent rejects the dialog.
        closeAtStart_ = true;
        return false;
    }
    return true;
}

void TfrmMalMaker::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
}

void TfrmMalMaker::done(int result)
{
    // The guard makes the cleanup run once even when done() is reached again.
    if (!closing_) {
        closing_ = true;
        // Pending record edits are saved after asking, or cancelled; the result is not used.
        CloseQuery();
        for (const QString& file : std::as_const(scratch_))
            QFile::remove(file);
        scratch_.clear();
        // The blank new template is removed only if the user never saved into it.
        DropUntouchedNewTemplate();
        // LoadWordPos reads this back on the next connect.
        Settings().writeBool(kWindows, QStringLiteral("SetHelpText"), helpText_);
        connected_ = false;
    }
    QDialog::done(result);
}

bool TfrmMalMaker::CloseQuery()
{
    // SaveRecord can leave the record in edit (answer, code rule or failed post); the second check
    // cancels it so the table never stays in edit.
    if (dm_->tNMK50->editing())
        SaveRecord(true);
    if (dm_->tNMK50->editing())
        dm_->tNMK50->cancel();
    return true;
}

// ---------------------------------------------------------------- template records

void TfrmMalMaker::UseChanged()
{
    // While a record is being edited the shown templates are not switched.
    if (dm_->tNMK50->editing())
        return;
    // An index of -1 from an empty box is taken as 0.
    const int use = qMax(0, cbBruk->currentIndex());
    dm_->ShowTemplates(LetterTemplates::Uses().at(use).letter);
    KodeChanged();
}

void TfrmMalMaker::KodeChanged()
{
    const zv::db::TableDataSet& t = *dm_->tNMK50;
    // An empty code is passed when the table is closed or holds no record.
    const QString kode = t.active() && !t.isEmpty() ? t.field(QStringLiteral("KODE")).asString() : QString();
    lblFil->setText(LetterTemplates::EditorFileLabel(kode));
}

void TfrmMalMaker::RecordButton(int tag)
{
    zv::db::TableDataSet& t = *dm_->tNMK50;
    try {
        switch (tag) {
        case 1:
            t.append();
            dbTekst->setFocus();
            break;
        case 2:
            SaveRecord(false);
            break;
        case 3:
            // Only a posted record is deleted, and only after the user says yes.
            if (!t.isEmpty() && !t.editing()
                && Dialogs::current().yesNo(QStringLiteral("Slette malen: ")
                                                + t.field(QStringLiteral("TEKST")).asString().trimmed(),
                                            QStringLiteral("Slette?")))
                t.deleteRecord();
            break;
        case 4:
            if (t.editing())
                t.cancel();
            break;
        case 5:
            if (!t.isEmpty()) {
                // The template file comes from DocPath and the record's code; an empty path means
                // there is none to open.
                const QString path =
                    LetterTemplates::EditorTemplatePath(DocPath, t.field(QStringLiteral("KODE")).asString());
                if (!path.isEmpty())
                    OpenTemplate(path);
            }
            break;
        default:
            break;
        }
    } catch (const zv::db::Abort&) {
    } catch (const std::exception& e) {
        Dialogs::current().message(QString::fromUtf8(e.what()));
    }
    // Every button may have changed the current record, so the label follows.
    KodeChanged();
}

bool TfrmMalMaker::SaveRecord(bool ask)
{
    zv::db::TableDataSet& t = *dm_->tNMK50;
    // A record not being edited counts as saved.
    if (!t.editing())
        return true;
    t.field(QStringLiteral("T")).setValue(QStringLiteral("N"));
    // Answering no throws away the edit and reports it as not saved.
    if (ask && !Dialogs::current().yesNo(QStringLiteral("Lagre endringer i registrering?"), QStringLiteral("Lagre?"))) {
        t.cancel();
        return false;
    }
    // A code that breaks the rule for the chosen use leaves the record in edit for the user to
    // correct.
    if (!LetterTemplates::CodeFitsUse(cbBruk->currentIndex(), t.field(QStringLiteral("KODE")).asString())) {
        Dialogs::current().message(LetterTemplates::CodeRuleText());
        return false;
    }
    try {
        t.post();
    } catch (const zv::db::Abort&) {
        return false;
    } catch (const std::exception& e) {
        Dialogs::current().message(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the word processor

void TfrmMalMaker::ShowDocument(const QString& path)
{
    // Errors from the word processor are handled by doOrTell; callers below treat its false result
    // as failure.
    zv::office::doOrTell([&] { zv::office::WordProcessor::current().edit(path); });
}

void TfrmMalMaker::acStartWordExecute()
{
    // A second connect only brings the active document forward again.
    if (connected_) {
        if (!activeDocument_.isEmpty())
            ShowDocument(activeDocument_);
        return;
    }
    LoadWordPos();
    connected_ = true;
    EnableWordCommands(true);
    SetStatus(QStringLiteral("Word tilkoblet"));
    // Connecting always starts a new blank template.
    acNewExecute();
    Action("acHide")->setChecked(false);
}

void TfrmMalMaker::acNewExecute()
{
    if (!connected_)
        return;
    // A new template has no name of the user's yet: it is written in the
    // test folder under a name of this process's own until it is saved.
    const QString path = ScratchFile(QStringLiteral("NyMal"), QStringLiteral(".DOT"));
    // NewFileOnly refuses to overwrite, and ScratchFile has chosen a name no file has.
    if (!zv::office::doOrTell(
            [&] { zv::office::TextDocument::blank().save(path, zv::office::TextDocument::SaveMode::NewFileOnly); }))
        return;
    // A previous untouched new template goes before the new one replaces it.
    DropUntouchedNewTemplate();
    activeDocument_ = path;
    activeIsNew_ = true;
    const QFileInfo made(path);
    // Size and time as made let DropUntouchedNewTemplate tell whether the user saved into it.
    newSize_ = made.size();
    newMade_ = made.lastModified();
    ShowDocument(path);
    SetStatus(QStringLiteral("Ny mal: lagre den i tekstbehandleren før du tester den."));
}

QString TfrmMalMaker::ScratchFile(const QString& stem, const QString& suffix) const
{
    // Falls back to the private temporary folder when no test folder is set.
    const QDir folder(TestFolder.isEmpty() ? zv::sys::Folders::privateTempFolder() : TestFolder);
    QString path;
    // The loop starts with an empty path and counts up to a free name: stem NyMal, process 4321
    // and suffix .DOT give NyMal-4321-1.DOT, then NyMal-4321-2.DOT if that exists.
    for (int n = 1; path.isEmpty() || QFileInfo::exists(path); ++n)
        path = folder.filePath(QStringLiteral("%1-%2-%3%4").arg(stem).arg(::getpid()).arg(n).arg(suffix));
    return path;
}

void TfrmMalMaker::DropUntouchedNewTemplate()
{
    // Templates opened from disk are never removed here.
    if (!activeIsNew_ || activeDocument_.isEmpty())
        return;
    const QFileInfo now(activeDocument_);
    // The same size and time as when made mean the word processor never saved over it.
    if (now.exists() && now.size() == newSize_ && now.lastModified() == newMade_)
        QFile::remove(activeDocument_);
}

void TfrmMalMaker::acOpenExecute()
{
    const QString path =
        ChooseTemplateFile ? ChooseTemplateFile()
                           : QFileDialog::getOpenFileName(this, QStringLiteral("Søk mal til å teste..."), DocPath,
                                                          QStringLiteral("Maler (*.dot *.DOT);;Documenter (*.doc *.DOC);;Alle (*)"));
    if (!path.isEmpty())
        OpenTemplate(path);
}

void TfrmMalMaker::OpenTemplate(const QString& path)
{
    // ExistingFile gives the file found for the path, empty when none is.
    const QString existing = LetterTemplates::ExistingFile(path);
    if (existing.isEmpty()) {
        Dialogs::current().warning(QStringLiteral("Dot.-filen: ") + path + QStringLiteral(" finnes ikke"),
                                   QStringLiteral("Finnes ikke..."));
        return;
    }
    // Opening connects as acStartWordExecute does, but starts no new template and leaves acHide as
    // it is.
    if (!connected_) {
        LoadWordPos();
        connected_ = true;
        EnableWordCommands(true);
        SetStatus(QStringLiteral("Word tilkoblet"));
    }
    DropUntouchedNewTemplate();
    activeDocument_ = existing;
    activeIsNew_ = false;
    ShowDocument(existing);
}

void TfrmMalMaker::acSetFieldExecute()
{
    // Double-clicking a list calls this directly, so the disabled action must be checked here too.
    if (!connected_ || !Action("acSetField")->isEnabled())
        return;
    QListWidgetItem* item = activeList_ ? activeList_->currentItem() : nullptr;
    // An item whose text gives no field name counts as no selection.
    const QString name = item ? LetterTemplates::FieldName(item->text()) : QString();
    if (name.isEmpty()) {
        Dialogs::current().information(QStringLiteral("Ingen flettefelt merket ut !"),
                                       QStringLiteral("Kan ikke skrive til Word"));
        return;
    }
    // The field's description goes along as help text only while helpText_ is set.
    const QByteArray rtf = LetterTemplates::FieldAsRtf(name, LetterTemplates::FieldDescription(item->text()), helpText_);
    auto* mime = new QMimeData;
    // The same RTF goes under three MIME types so the receiving program finds one it reads.
    mime->setData(QStringLiteral("text/rtf"), rtf);
    mime->setData(QStringLiteral("text/richtext"), rtf);
    mime->setData(QStringLiteral("application/rtf"), rtf);
    // The clipboard takes ownership of the mime data.
    QGuiApplication::clipboard()->setMimeData(mime);
    SetStatus(QStringLiteral("Flettefeltet «%1» er kopiert: lim det inn i malen med Ctrl+V.").arg(name));
    // Brings the template forward so the user can paste.
    if (!activeDocument_.isEmpty())
        ShowDocument(activeDocument_);
}

void TfrmMalMaker::acHideExecute()
{
    QAction* hide = Action("acHide");
    // The trigger handler undid Qt's toggle, so the tick is flipped here; only the status text
    // changes, the word processor is not touched.
    hide->setChecked(!hide->isChecked());
    SetStatus(hide->isChecked() ? QStringLiteral("Vis skjult hjelpetekst i tekstbehandleren: Vis > Formateringsmerker.")
                                : QStringLiteral("Skjul hjelpeteksten i tekstbehandleren: Vis > Formateringsmerker."));
}

void TfrmMalMaker::acDoHelpExecute()
{
    helpText_ = !helpText_;
    // Tick and flag move together; done() stores the flag.
    Action("acDoHelp")->setChecked(helpText_);
}

// ---------------------------------------------------------------- test merge

void TfrmMalMaker::acTestExecute()
{
    if (!connected_)
        return;
    // A scratch new template must first be saved under a name of the user's.
    if (activeDocument_.isEmpty() || activeIsNew_) {
        if (!Dialogs::current().yesNo(QStringLiteral("Du må først lagre malen før du kan teste.\rVil du lagre malen nå?"),
                                      QStringLiteral("Lagre først...")))
            return;
        if (!SaveNewTemplate())
            return;
    }
    RunTestMerge();
}

bool TfrmMalMaker::SaveNewTemplate()
{
    // A test can set ChooseSaveFile to stand in for the save dialog.
    QString chosen = ChooseSaveFile ? ChooseSaveFile(QStringLiteral("NyMal"))
                                    : QFileDialog::getSaveFileName(this, QStringLiteral("Lagre dokumentet som mal..."),
                                                                   QDir(DocPath).filePath(QStringLiteral("NyMal.dot")),
                                                                   QStringLiteral("Maler (*.dot *.DOT);;Documenter (*.doc *.DOC);;Alle (*)"));
    if (chosen.isEmpty())
        return false;
    // A name without suffix gets .dot: Brev becomes Brev.dot.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".dot");
    const bool saved = zv::office::doOrTell([&] {
        // The file read is what the word processor last saved of the active template, or a blank
        // document when there is none.
        const zv::office::TextDocument doc = activeDocument_.isEmpty() ? zv::office::TextDocument::blank()
                                                                       : zv::office::TextDocument::open(activeDocument_);
        doc.save(chosen, zv::office::TextDocument::SaveMode::Replace);
    });
    if (!saved)
        return false;
    // The scratch copy of a new template is removed once it is saved under the chosen name.
    if (activeIsNew_)
        QFile::remove(activeDocument_);
    activeDocument_ = chosen;
    activeIsNew_ = false;
    return true;
}

void TfrmMalMaker::RunTestMerge()
{
    // Listed in scratch_ so done() removes the test letter.
    const QString output = ScratchFile(QStringLiteral("MalTest"), QStringLiteral(".doc"));
    scratch_.append(output);
    testOutput_ = output;
    TMailMerge merge(this);
    merge.MergeMethod = 0;
    // The handler captures the merge by reference; it lives only while this function runs.
    connect(&merge, &TMailMerge::StatusMessage, this, [this, &merge] { SetStatus(merge.Status()); });
    try {
        merge.SetDocumentFile(activeDocument_);
        // Every archive item is a field the merges know: one the test has
        // no value for stays empty. A field no merge knows is named.
        QStringList columns = LetterTemplates::TestColumns();
        // With test columns NAVN and 1 and three archive items, the columns become NAVN;1;2;3.
        for (int item = 1; item <= kArchiveItemCount; ++item)
            if (!columns.contains(QString::number(item)))
                columns << QString::number(item);
        merge.SetColumns(columns.join(QLatin1Char(';')));
        merge.NewRecord();
        const QStringList values = LetterTemplates::TestValues(zv::sys::Clock::current().now());
        // Values pair with columns by position, so appended columns receive no value and stay
        // empty.
        for (int i = 0; i < values.size(); ++i)
            merge.SetValue(columns.at(i), values.at(i));
        merge.RunMerge(true, output);
    } catch (const EMailMergeError& e) {
        // Only merge errors are caught and shown here.
        Dialogs::current().message(e.message());
    }
}
