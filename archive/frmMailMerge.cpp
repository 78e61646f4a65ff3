/*
 * Implements the template chooser on top of a TdmMalMaker of its own: the grid shows the TEKST
 * field of the module's template table, and every change of record, kind or language goes through
 * DataChange, which works out the template file and shows it in the status bar. OK checks that
 * file and ends the dialog with Merge, or stays open to report a missing file or to offer to make
 * a nynorsk copy. "Fra fil.." sets TemplateFile by hand and then goes through the same OK path.
 * The destructor removes the view objects first and then shows every template record again.
 */
#include "frmMailMerge.h"

#include "LetterTemplates.h"
#include "dmMalMaker.h"

#include "core/uGlobals.h"
#include "db/DataSource.h"
#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "office/WordProcessor.h"
#include "sys/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

using zv::sys::DialogButton;
using zv::sys::Dialogs;

QTableView* CreateTemplateGrid(QWidget* parent, zv::db::GridModel* model)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QStringLiteral("wwDBGrid1"));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    zv::db::bindTableView(grid, model);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

TfrmMailMerge::TfrmMailMerge(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMailMerge"));
    setWindowTitle(QStringLiteral("Velg dokumentmal"));
    dm_ = new TdmMalMaker(this);
    // The module's tables have to be made before a data source is put on its template table.
    dm_->DoCreate();
    DataSource1 = new zv::db::DataSource(dm_->tNMK50, this);
    model_ = new zv::db::GridModel(DataSource1, this);
    model_->setColumns({QStringLiteral("TEKST")});
    BuildControls();
    connect(DataSource1, &zv::db::DataSource::dataChange, this, [this] { DataChange(); });
    resize(460, 380);
}

TfrmMailMerge::~TfrmMailMerge()
{
    // The grid and the status go before the table they show.
    delete model_;
    // The model and data source are deleted here, while the module, a child of this dialog that Qt
    // deletes later, still holds the table they watch.
    delete DataSource1;
    // The code table shows every record again for whoever reads it next.
    dm_->ShowAll();
}

void TfrmMailMerge::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Registrerte brevmaler"), this);
    auto* inGroup = new QVBoxLayout(group);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Kategorier:"), group));
    VlxComboBox1 = new QComboBox(group);
    VlxComboBox1->setObjectName(QStringLiteral("VlxComboBox1"));
    VlxComboBox1->addItem(QStringLiteral("Miljørettet helsevern"), QStringLiteral("H"));
    VlxComboBox1->addItem(QStringLiteral("Arkiv"), QStringLiteral("A"));
    top->addWidget(VlxComboBox1, 1);
    cbLang = new QCheckBox(QStringLiteral("Nynorsk mal"), group);
    cbLang->setObjectName(QStringLiteral("cbLang"));
    top->addWidget(cbLang);
    inGroup->addLayout(top);
    wwDBGrid1 = CreateTemplateGrid(group, model_);
    inGroup->addWidget(wwDBGrid1, 1);
    layout->addWidget(group, 1);

    auto* buttons = new QHBoxLayout;
    btnFromFile = new QPushButton(QStringLiteral("Fra fil.."), this);
    btnFromFile->setObjectName(QStringLiteral("btnFromFile"));
    btnOnlyCard = new QPushButton(QStringLiteral("Kun arkivkort"), this);
    btnOnlyCard->setObjectName(QStringLiteral("btnOnlyCard"));
    btnOk = new QPushButton(QStringLiteral("&OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnFromFile);
    buttons->addWidget(btnOnlyCard);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);

    connect(VlxComboBox1, &QComboBox::activated, this,
            [this] { SetTemplateKind(VlxComboBox1->currentData().toString().at(0)); });
    connect(cbLang, &QCheckBox::clicked, this, [this] {
        // Setting the same kind again recomputes the file path for the new language and redraws
        // the grid.
        SetTemplateKind(TemplateKind);
        wwDBGrid1->viewport()->update();
        DataChange();
    });
    // A double-click behaves as OK, with the same file check.
    connect(wwDBGrid1, &QTableView::doubleClicked, btnOk, &QPushButton::click);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(Cancelled); });
    connect(btnOnlyCard, &QPushButton::clicked, this, [this] { done(OnlyCard); });
    connect(btnFromFile, &QPushButton::clicked, this, [this] { FromFileClick(); });
}

void TfrmMailMerge::SetTemplateKind(QChar kind)
{
    const int item = VlxComboBox1->findData(QString(kind));
    // A kind without an item in the list, such as 'B', leaves the list's selection as it was and
    // still changes the records shown.
    if (item >= 0)
        VlxComboBox1->setCurrentIndex(item);
    TemplateKind = kind;
    btnFromFile->setVisible(true);
    dm_->ShowTemplates(LetterTemplates::CodeLetterForKind(kind));
    DataChange();
}

QString TfrmMailMerge::TemplatePath() const
{
    zv::db::TableDataSet& t = *dm_->tNMK50;
    // No open table or no record gives an empty path, so the status bar is cleared.
    if (!t.active() || t.isEmpty())
        return {};
    return LetterTemplates::TemplatePath(DocPath, t.field(QStringLiteral("KODE")).asString(), TemplateKind,
                                         cbLang->isChecked());
}

void TfrmMailMerge::DataChange()
{
    TemplateFile = TemplatePath();
    StatusBar1->showMessage(TemplateFile);
}

QString TfrmMailMerge::StatusText() const
{
    return StatusBar1->currentMessage();
}

void TfrmMailMerge::FromFileClick()
{
    const QString file = ChooseFile ? ChooseFile()
                                    : QFileDialog::getOpenFileName(this, QStringLiteral("Velg brevmal"), DocPath,
                                                                   QStringLiteral("Maler (*.dot *.DOT);;Alle filer (*)"));
    // An empty name means the file dialog was cancelled, and the current template is kept.
    if (file.isEmpty())
        return;
    TemplateFile = file;
    StatusBar1->showMessage(TemplateFile);
    // A chosen file still goes through OK's check, so a file that exists ends the dialog with
    // Merge.
    btnOk->click();
}

void TfrmMailMerge::btnOkClick()
{
    const QString existing = LetterTemplates::ExistingFile(TemplateFile);
    if (!existing.isEmpty()) {
        // The file found on disk replaces the computed path, so the caller gets the file as
        // ExistingFile returns it.
        TemplateFile = existing;
        done(Merge);
        return;
    }
    // A missing bokmål template cannot be made from anything, so the dialog only reports it and
    // stays open.
    if (!cbLang->isChecked()) {
        Dialogs::current().message(QStringLiteral("Malen ") + TemplateFile + QStringLiteral(" finnes ikke på disken!"));
        return;
    }
    // A nynorsk choice with no template record ends with Merge and an empty file.
    if (TemplateFile.isEmpty()) {
        done(Merge);
        return;
    }
    zv::sys::DialogMessage question;
    question.text = QStringLiteral("Denne malen finnes ikke i nynorsk versjon. Vil du lage den nå?");
    question.caption = QStringLiteral("Flettemal");
    question.buttons = zv::sys::DialogButtons::YesNoCancel;
    question.icon = zv::sys::DialogIcon::Question;
    const DialogButton answer = Dialogs::current().ask(question);
    // Yes makes the copy; No leaves everything as it is; Cancel unticks "Nynorsk mal". None of the
    // three closes the dialog.
    if (answer == DialogButton::Yes)
        MakeNynorsk(TemplateFile);
    else if (answer == DialogButton::Cancel)
        cbLang->setChecked(false);
}

void TfrmMailMerge::MakeNynorsk(const QString& path)
{
    const QString bokmal = LetterTemplates::ExistingFile(LetterTemplates::BokmalPath(path));
    QFile source(bokmal);
    // Refused when the bokmål template is missing, when a file already exists at the nynorsk path,
    // or when the copy fails, so an existing template is never overwritten.
    if (bokmal.isEmpty() || QFileInfo::exists(path) || !source.copy(path)) {
        const QString why = bokmal.isEmpty() ? QStringLiteral("Bokmålsmalen %1 finnes ikke.").arg(LetterTemplates::BokmalPath(path))
                                             : source.errorString();
        Dialogs::current().message(QStringLiteral("Kunne ikke lage nynorsk-mal ") + path + QStringLiteral("\r") + why);
        return;
    }
    // The new copy is opened in the word processor for translating, and the chooser stays open.
    zv::office::doOrTell([&] { zv::office::WordProcessor::current().edit(path); });
}
