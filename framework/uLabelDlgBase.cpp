/*
 * Implements the generic label dialog with three tabs: the label of the current record with record
 * navigation, the label printer and paper, and a free extra label. The data source dsoEtiketter
 * follows the bound data set, and each record change rebuilds the label, either from template
 * lines evaluated on the record or from the virtual BuildLabel that subclasses override. Printing
 * lays the labels out on a sheet from the label type and paper and sends the document to the
 * chosen system printer or to a PDF file. The label type, paper and printer defaults live in one
 * registry section of the application.
 */
#include "uLabelDlgBase.h"

#include "SystemPrinters.h"

#include "db/DataSource.h"
#include "db/TableDataSet.h"
#include "report/Output.h"
#include "report/PdfFile.h"
#include "sys/Dialogs.h"
#include "sys/Registry.h"

#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

using zv::sys::Dialogs;

namespace {

// The one registry section where the label type, paper, printer and PDF defaults are read and
// written.
const QString kPrinters = QStringLiteral("Settings\\Printers");

// Test hooks: g_runner replaces the modal exec and g_printerOutput replaces printing to a system
// printer; when empty the real ones are used.
std::function<int(TfrmLabelDlgBase&)> g_runner;
std::function<void(const zv::report::Document&, const QString&)> g_printerOutput;

// Rich-text box with no wrapping, so each label line stays one printed line, and with its own cut,
// copy, paste and select-all menu.
QTextEdit* MakeTextBox(QWidget* parent, const char* name)
{
    auto* box = new QTextEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAcceptRichText(true);
    box->setLineWrapMode(QTextEdit::NoWrap);
    box->setStyleSheet(QStringLiteral("QTextEdit { background: #F2F9F9; }"));
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(box, &QWidget::customContextMenuRequested, box, [box](const QPoint& p) {
        QMenu menu(box);
        menu.addAction(QStringLiteral("Klipp ut"), box, &QTextEdit::cut);
        menu.addAction(QStringLiteral("Kopier"), box, &QTextEdit::copy);
        menu.addAction(QStringLiteral("Lim inn"), box, &QTextEdit::paste);
        menu.addAction(QStringLiteral("Merk alt"), box, &QTextEdit::selectAll);
        menu.exec(box->viewport()->mapToGlobal(p));
    });
    return box;
}

QPushButton* MakeButton(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Not auto-default, so Enter reaches only the button made default on purpose ("Skriv ut og
    // lukk").
    b->setAutoDefault(false);
    return b;
}

// The column beside a text box: "Antall disse:", a group, then the buttons at the foot.
QVBoxLayout* SideColumn(QSpinBox* count, QWidget* middle, std::initializer_list<QPushButton*> buttons)
{
    auto* side = new QVBoxLayout;
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Antall disse:"), count);
    side->addLayout(form);
    side->addWidget(middle);
    side->addStretch();
    for (QPushButton* b : buttons) side->addWidget(b);
    return side;
}

// Dates become dd.MM.yyyy; other values become their text with trailing spaces cut, so a
// fixed-width "Oslo  " gives "Oslo".
QString ValueText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    QString s = v.toString();
    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    return s;
}

} // namespace

TfrmLabelDlgBase::TfrmLabelDlgBase(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLabelDlg"));
    setWindowTitle(QStringLiteral("Etiketter"));
    dsoEtiketter = new zv::db::DataSource(this);
    PageControl1 = new QTabWidget(this);
    BuildPageLabels();
    BuildPagePrinter();
    BuildPageExtra();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    // Only a change that passes no field rebuilds the label; a change to a single field is
    // ignored.
    connect(dsoEtiketter, &zv::db::DataSource::dataChange, this, [this](zv::db::Field* f) {
        if (!f) dsoEtiketterDataChange();
    });
    // The form sees the navigation keys before the text boxes do.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    resize(640, 360);
    // InitPrinters needs the pages built: it fills the printer list and loads the defaults, which
    // also rebuild the label.
    RichEdit1->clear();
    InitPrinters();
}

TfrmLabelDlgBase::~TfrmLabelDlgBase() = default;

void TfrmLabelDlgBase::BuildPageLabels()
{
    auto* page = new QWidget(PageControl1);
    RichEdit1 = MakeTextBox(page, "RichEdit1");
    sbFirst = MakeButton(QStringLiteral("Første"), "sbFirst", page);
    sbPrior = MakeButton(QStringLiteral("Forrige"), "sbPrior", page);
    sbNext = MakeButton(QStringLiteral("Neste"), "sbNext", page);
    sbLast = MakeButton(QStringLiteral("Last"), "sbLast", page);
    // Tags 1 to 4 in button order stand for first, prior, next and last in sbFirstClick.
    int tag = 1;
    for (QPushButton* b : {sbFirst, sbPrior, sbNext, sbLast}) {
        const int t = tag++;
        connect(b, &QPushButton::clicked, this, [this, t] { sbFirstClick(t); });
    }
    seAntall = new QSpinBox(page);
    seAntall->setObjectName(QStringLiteral("seAntall"));
    // Copies of the label per print, 1 to 100.
    seAntall->setRange(1, 100);
    gbTyper = new QGroupBox(QStringLiteral("Type etikett:"), page);
    cbTyper = new QComboBox(gbTyper);
    cbTyper->setObjectName(QStringLiteral("cbTyper"));
    cbTyper->addItems(LabelTypeCaptions());
    auto* saveType = MakeButton(QStringLiteral("Lagre som standardetikett"), "bLagreType", gbTyper);
    auto* typeLayout = new QVBoxLayout(gbTyper);
    typeLayout->addWidget(cbTyper);
    typeLayout->addWidget(saveType);
    // changingType_ blocks this rebuild while LoadLabelDefaults sets the type itself and rebuilds
    // once afterwards.
    connect(cbTyper, &QComboBox::currentIndexChanged, this, [this] {
        if (!changingType_) cbTyperChange();
    });
    connect(saveType, &QPushButton::clicked, this, &TfrmLabelDlgBase::SaveDefaultType);

    bSkriv = MakeButton(QStringLiteral("Skriv &ut"), "bSkriv", page);
    bSkrivLukk = MakeButton(QStringLiteral("&Skriv ut og lukk"), "bSkrivLukk", page);
    bSkrivLukk->setDefault(true);
    auto* bClose = MakeButton(QStringLiteral("&Avbryt"), "bClose", page);
    connect(bSkriv, &QPushButton::clicked, this, &TfrmLabelDlgBase::bSkrivClick);
    connect(bSkrivLukk, &QPushButton::clicked, this, &TfrmLabelDlgBase::bSkrivLukkClick);
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* nav = new QHBoxLayout;
    for (QPushButton* b : {sbFirst, sbPrior, sbNext, sbLast}) nav->addWidget(b);
    nav->addStretch();
    QVBoxLayout* side = SideColumn(seAntall, gbTyper, {bSkriv, bSkrivLukk, bClose});
    auto* left = new QVBoxLayout;
    left->addWidget(RichEdit1, 1);
    left->addLayout(nav);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addLayout(side);
    PageControl1->addTab(page, QStringLiteral("Etiketter"));
}

void TfrmLabelDlgBase::BuildPagePrinter()
{
    auto* page = new QWidget(PageControl1);
    PrintListBox = new QListWidget(page);
    PrintListBox->setObjectName(QStringLiteral("PrintListBox"));
    cbPapir = new QComboBox(page);
    cbPapir->setObjectName(QStringLiteral("cbPapir"));
    cbPapir->addItems({QStringLiteral("Etikettrull (én etikett per side)"), QStringLiteral("A4-ark med etiketter")});
    seStart = new QSpinBox(page);
    seStart->setObjectName(QStringLiteral("seStart"));
    // A range of 1..1 only until SetStartPlace widens it to the places on a sheet of the current
    // type and paper.
    seStart->setRange(1, 1);
    auto* save = MakeButton(QStringLiteral("Lagre som standardskriver for etiketter"), "bSkriver", page);
    connect(save, &QPushButton::clicked, this, &TfrmLabelDlgBase::bSkriverClick);
    // A change of paper recomputes the range and enables the start place only for A4 sheets; the
    // value is kept where it still fits, else clamped.
    connect(cbPapir, &QComboBox::currentIndexChanged, this, [this] { SetStartPlace(StartPlace()); });
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Papir:"), cbPapir);
    form->addRow(QStringLiteral("Start på etikett nr.:"), seStart);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Bruk skriver:"), page));
    layout->addWidget(PrintListBox, 1);
    layout->addLayout(form);
    layout->addWidget(save, 0, Qt::AlignLeft);
    PageControl1->addTab(page, QStringLiteral("Skriver"));
}

void TfrmLabelDlgBase::BuildPageExtra()
{
    auto* page = new QWidget(PageControl1);
    RichEdit2 = MakeTextBox(page, "RichEdit2");
    seAntallExtra = new QSpinBox(page);
    seAntallExtra->setObjectName(QStringLiteral("seAntallExtra"));
    seAntallExtra->setRange(1, 100);
    auto* font = MakeButton(QStringLiteral("Skrift"), "Button4", page);
    auto* print = MakeButton(QStringLiteral("Skriv &ut"), "Button1", page);
    auto* printClose = MakeButton(QStringLiteral("&Skriv ut og lukk"), "bbSkrivCloseExtra", page);
    auto* cancel = MakeButton(QStringLiteral("&Avbryt"), "Button2", page);
    connect(font, &QPushButton::clicked, this, &TfrmLabelDlgBase::ChooseFont);
    connect(print, &QPushButton::clicked, this, [this] { PrintExtra(seAntallExtra->value()); });
    connect(printClose, &QPushButton::clicked, this, [this] {
        // Closes only when the print went through.
        if (PrintExtra(seAntallExtra->value())) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    QVBoxLayout* side = SideColumn(seAntallExtra, font, {print, printClose, cancel});
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(RichEdit2, 1);
    layout->addLayout(side);
    PageControl1->addTab(page, QStringLiteral("Ekstra"));
}

// ---------------------------------------------------------------- binding

bool TfrmLabelDlgBase::BindDataSource(zv::db::DataSource* source)
{
    // Keeps the data set and its current bookmark, 0 when the set is closed, so RestoreRecord can
    // return to that record later.
    zv::db::DataSet* ds = source ? source->dataSet() : nullptr;
    if (!ds) return false;
    dataSet_ = ds;
    remembered_ = ds->active() ? ds->bookmark() : 0;
    dsoEtiketter->setDataSet(ds);
    // The printers were chosen when the dialog was made; the label is built anew.
    PageControl1->setCurrentIndex(0);
    // Rebuilds through cbTyperChange, which also lets a subclass forget its last key.
    cbTyperChange();
    return true;
}

void TfrmLabelDlgBase::RestoreRecord()
{
    // Moves back only when a record was remembered, still exists and is not already current, so no
    // needless record change rebuilds the label.
    if (dataSet_ && dataSet_->active() && remembered_ != 0 && dataSet_->bookmarkValid(remembered_)
        && dataSet_->bookmark() != remembered_)
        dataSet_->gotoBookmark(remembered_);
}

void TfrmLabelDlgBase::closeEvent(QCloseEvent* event)
{
    // Closing the window by its frame returns the caller's data set to its record as well.
    RestoreRecord();
    QDialog::closeEvent(event);
}

// ---------------------------------------------------------------- label text

void TfrmLabelDlgBase::BuildLabel(int) { FillFromTemplate(); }

void TfrmLabelDlgBase::FillFromTemplate()
{
    // Expressions are evaluated only on a table data set that is open and has rows; an invalid
    // expression, or one whose evaluation throws, gives no value to the template filler.
    auto* table = qobject_cast<zv::db::TableDataSet*>(dataSet_.data());
    const auto evaluate = [table](const QString& text) -> std::optional<QString> {
        if (!table || !table->active() || table->isEmpty() || !table->isValidExpression(text)) return std::nullopt;
        try {
            return ValueText(table->evaluate(text));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    const auto complain = [](const QString& text) { Dialogs::current().warning(text); };
    SetLabelText(::FillFromTemplate(templateLines_, evaluate, complain));
}

void TfrmLabelDlgBase::dsoEtiketterDataChange()
{
    // Template lines, when set, take the place of the subclass's BuildLabel.
    if (HasTemplateLines()) FillFromTemplate();
    else BuildLabel(LabelType());
}

void TfrmLabelDlgBase::ClearLabel() { RichEdit1->clear(); }

TLabel TfrmLabelDlgBase::CurrentLabel() const { return LabelFromDocument(*RichEdit1->document()); }

void TfrmLabelDlgBase::SetLabelText(const TLabel& label) { LabelToDocument(label, *RichEdit1->document()); }

void TfrmLabelDlgBase::SetExtraText(const TLabel& label) { LabelToDocument(label, *RichEdit2->document()); }

void TfrmLabelDlgBase::SetTypeGroupVisible(bool on) { gbTyper->setVisible(on); }

int TfrmLabelDlgBase::LabelType() const { return cbTyper->currentIndex(); }

void TfrmLabelDlgBase::SetLabelType(int index) { cbTyper->setCurrentIndex(index); }

void TfrmLabelDlgBase::cbTyperChange()
{
    // The last key is forgotten first so that a subclass rebuilds even on the same record, since
    // the type has changed.
    ForgetLastKey();
    ClearLabel();
    BuildLabel(LabelType());
}

void TfrmLabelDlgBase::SaveDefaultType()
{
    // Stored by caption, not index; LoadLabelDefaults finds the index again by the caption.
    zv::sys::Registry::application().writeString(kPrinters, QStringLiteral("LabelType"), cbTyper->currentText());
}

int TfrmLabelDlgBase::Copies() const { return seAntall->value(); }

void TfrmLabelDlgBase::SetCopies(int copies) { seAntall->setValue(copies); }

int TfrmLabelDlgBase::PageIndex() const { return PageControl1->currentIndex(); }

// ---------------------------------------------------------------- navigation

void TfrmLabelDlgBase::sbFirstClick(int tag)
{
    if (!dataSet_) return;
    // A closed data set is opened before moving; the move itself rebuilds the label through the
    // data source's change handler.
    if (!dataSet_->active()) dataSet_->open();
    switch (tag) {
    case 1: dataSet_->first(); break;
    case 2: dataSet_->prior(); break;
    case 3: dataSet_->next(); break;
    case 4: dataSet_->last(); break;
    default: break;
    }
}

namespace {

// Shift+Left and Shift+Right page through the records.
bool IsPagingKey(const QKeyEvent* e)
{
    // Only Shift by itself counts; Ctrl+Shift+Left or a plain arrow passes through to the control.
    return e->modifiers() == Qt::ShiftModifier && (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right);
}

} // namespace

void TfrmLabelDlgBase::keyPressEvent(QKeyEvent* event)
{
    if (IsPagingKey(event)) {
        (event->key() == Qt::Key_Left ? sbPrior : sbNext)->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmLabelDlgBase::eventFilter(QObject* watched, QEvent* event)
{
    // ShortcutOverride is taken too, so no shortcut claims the keys; only the KeyPress pages, so
    // one press moves one record.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
        && IsPagingKey(static_cast<QKeyEvent*>(event))) {
        if (event->type() == QEvent::KeyPress) keyPressEvent(static_cast<QKeyEvent*>(event));
        event->accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- printers

QString TfrmLabelDlgBase::PdfFileEntry() { return QStringLiteral("PDF-fil"); }

void TfrmLabelDlgBase::InitPrinters()
{
    PageControl1->setCurrentIndex(0);
    PrintListBox->clear();
    // System printers first, the PDF-file entry always last.
    PrintListBox->addItems(TSystemPrinters::current().Names());
    PrintListBox->addItem(PdfFileEntry());
    LoadLabelDefaults();
}

void TfrmLabelDlgBase::LoadLabelDefaults()
{
    const zv::sys::Registry reg = zv::sys::Registry::application();
    // While changingType_ is set the combo's signal does not rebuild; cbTyperChange then rebuilds
    // once. A stored caption that is not in the list gives index -1, no type chosen.
    changingType_ = true;
    cbTyper->setCurrentIndex(LabelTypeCaptions().indexOf(reg.readString(kPrinters, QStringLiteral("LabelType"))));
    changingType_ = false;
    cbTyperChange();
    // Anything but "A4", including nothing stored, means a roll.
    SetPaper(reg.readString(kPrinters, QStringLiteral("LabelPaper")) == QLatin1String("A4") ? TLabelPaper::A4Sheet
                                                                                             : TLabelPaper::Roll);

    // A PDF file as the default is kept apart from the label printer, which
    // the printing libraries read too.
    if (reg.readBool(kPrinters, QStringLiteral("LabelPdf"), false) && SelectPrinter(PdfFileEntry())) return;
    // Order of choice: the stored PDF flag, the stored printer name if it is still listed, a
    // printer whose name contains COSTAR if the user agrees, and last whatever PrinterFor offers
    // for the stored name.
    const QString stored = reg.readString(kPrinters, QStringLiteral("Label")).trimmed();
    if (!stored.isEmpty() && SelectPrinter(stored)) return;
    const TSystemPrinters& printers = TSystemPrinters::current();
    QString costar;
    for (const QString& name : printers.Names())
        if (name.toUpper().contains(QLatin1String("COSTAR"))) {
            costar = name;
            break;
        }
    // The question is asked only when no stored choice matched a listed entry.
    if (!costar.isEmpty()
        && Dialogs::current().yesNo(QStringLiteral("Det er ikke angitt etikettskriver.\rVil du bruke: ") + costar
                                        + QStringLiteral(" ?"),
                                    QStringLiteral("Etikettskriver...."))) {
        SelectPrinter(costar);
        return;
    }
    // A stored printer that is gone: said, so the labels do not go elsewhere unnoticed.
    const TSystemPrinters::Choice choice = printers.PrinterFor(stored, QStringLiteral("etikettskriver"));
    // The notice is shown only when a name was stored and no COSTAR printer was offered; an empty
    // choice from PrinterFor clears the selection.
    if (costar.isEmpty() && !stored.isEmpty()) Dialogs::current().warning(choice.notice, windowTitle());
    SelectPrinter(choice.printer);
}

bool TfrmLabelDlgBase::SelectPrinter(const QString& name)
{
    // An empty name clears the selection, so SelectedPrinter gives an empty name and Output asks
    // the user to choose.
    if (name.isEmpty()) {
        PrintListBox->setCurrentRow(-1);
        PrintListBox->clearSelection();
        return false;
    }
    const QList<QListWidgetItem*> found = PrintListBox->findItems(name, Qt::MatchExactly);
    if (found.isEmpty()) return false;
    PrintListBox->setCurrentItem(found.first());
    return true;
}

QString TfrmLabelDlgBase::SelectedPrinter() const
{
    const QListWidgetItem* item = PrintListBox->currentItem();
    // An item that is current but not selected counts as no printer.
    return item && item->isSelected() ? item->text() : QString();
}

QStringList TfrmLabelDlgBase::PrinterList() const
{
    QStringList names;
    for (int i = 0; i < PrintListBox->count(); ++i) names << PrintListBox->item(i)->text();
    return names;
}

TLabelPaper TfrmLabelDlgBase::Paper() const
{
    return cbPapir->currentIndex() == 1 ? TLabelPaper::A4Sheet : TLabelPaper::Roll;
}

void TfrmLabelDlgBase::SetPaper(TLabelPaper paper) { cbPapir->setCurrentIndex(paper == TLabelPaper::A4Sheet ? 1 : 0); }

int TfrmLabelDlgBase::StartPlace() const { return seStart->value(); }

void TfrmLabelDlgBase::SetStartPlace(int place)
{
    // Range 1..perSheet of the current type on the current paper; setValue then clamps the place
    // into it.
    seStart->setRange(1, LabelSheet(LabelTypeAt(LabelType()), Paper()).perSheet());
    seStart->setEnabled(Paper() == TLabelPaper::A4Sheet);
    seStart->setValue(place);
}

void TfrmLabelDlgBase::bSkriverClick()
{
    const QString printer = SelectedPrinter();
    if (printer.isEmpty()) {
        Dialogs::current().warning(QStringLiteral("Velg en skriver i listen."), windowTitle());
        return;
    }
    zv::sys::Registry reg = zv::sys::Registry::application();
    // Choosing the PDF entry sets only the flag and leaves the stored printer name as it was.
    const bool pdf = printer == PdfFileEntry();
    reg.writeBool(kPrinters, QStringLiteral("LabelPdf"), pdf);
    if (!pdf) reg.writeString(kPrinters, QStringLiteral("Label"), printer);
    reg.writeString(kPrinters, QStringLiteral("LabelPaper"),
                    Paper() == TLabelPaper::A4Sheet ? QStringLiteral("A4") : QStringLiteral("Rull"));
}

// ---------------------------------------------------------------- printing

void TfrmLabelDlgBase::bSkrivClick() { PrintLabel(Copies()); }

void TfrmLabelDlgBase::bSkrivLukkClick()
{
    // Closes only after a successful print.
    if (PrintLabel(Copies())) accept();
}

bool TfrmLabelDlgBase::PrintLabel(int copies) { return PrintLabels({CurrentLabel()}, copies); }

bool TfrmLabelDlgBase::PrintExtra(int copies)
{
    // The extra label uses the type, paper and start place of the other tabs but, unlike
    // PrintLabels, does not move the start place on.
    return Output(LabelDocument({LabelFromDocument(*RichEdit2->document())},
                                LabelSheet(LabelTypeAt(LabelType()), Paper()), copies, StartPlace()));
}

bool TfrmLabelDlgBase::PrintLabels(const std::vector<TLabel>& labels, int copies)
{
    // With no labels nothing is printed and the result is false.
    if (labels.empty()) return false;
    const zv::report::Document doc =
        LabelDocument(labels, LabelSheet(LabelTypeAt(LabelType()), Paper()), copies, StartPlace());
    if (!Output(doc)) return false;
    // The next print goes on where this one ended on the sheet.
    if (Paper() == TLabelPaper::A4Sheet) {
        const int perSheet = LabelSheet(LabelTypeAt(LabelType()), Paper()).perSheet();
        // Example: 24 places a sheet, start 23, 2 labels of 2 copies each: (22 + 4) % 24 + 1 = 3,
        // the third place of the next sheet. Copies below 1 count as 1.
        SetStartPlace((StartPlace() - 1 + int(labels.size()) * std::max(1, copies)) % perSheet + 1);
    }
    return true;
}

bool TfrmLabelDlgBase::Output(const zv::report::Document& doc)
{
    // With no printer chosen the printer tab is shown, and when the dialog is not open, as in
    // direct printing, it is run modally so the user can choose; the print is not repeated
    // afterwards.
    const QString printer = SelectedPrinter();
    if (printer.isEmpty()) {
        Dialogs::current().warning(
            QStringLiteral("Du har ikke valgt etikettskriver!\rTrykk OK for å velge skriver, og forsøk igjen!"));
        PageControl1->setCurrentIndex(1);
        if (!isVisible()) RunLabelDialog(*this);
        return false;
    }
    try {
        // For the PDF entry the user picks a file, and cancelling gives false with no message.
        // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file
        // as it was.
        if (printer == PdfFileEntry()) {
            const QString file =
                zv::report::choosePdfFile(this, QStringLiteral("Etiketter"), QStringLiteral("Lagre etiketter"));
            if (file.isEmpty()) return false;
            const QByteArray pdf = zv::report::toPdf(doc, {QStringLiteral("Etiketter"), QString()});
            QSaveFile out(file);
            if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size() || !out.commit()) {
                Dialogs::current().error(QStringLiteral("Kan ikke lagre ") + file);
                return false;
            }
            return true;
        }
        const TSystemPrinters::Choice choice =
            TSystemPrinters::current().PrinterFor(printer, QStringLiteral("etikettskriver"));
        // PrinterFor may name another printer together with a notice, shown as a warning; no
        // printer at all is an error and gives false.
        if (choice.printer.isEmpty()) {
            Dialogs::current().error(choice.notice);
            return false;
        }
        if (!choice.notice.isEmpty()) Dialogs::current().warning(choice.notice, windowTitle());
        if (g_printerOutput) g_printerOutput(doc, choice.printer);
        else zv::report::printTo(doc, choice.printer);
        return true;
    } catch (const zv::report::ReportError& e) {
        Dialogs::current().error(QStringLiteral("Kunne ikke skrive etiketter!\rPrintLabel returnerte meldingen: ")
                                 + e.message());
        return false;
    }
}

void TfrmLabelDlgBase::ChooseFont()
{
    // With a selection the font is merged into it; without one the whole document's default font
    // changes.
    QTextCursor cursor = RichEdit2->textCursor();
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, cursor.charFormat().font(), this, QStringLiteral("Skrift"));
    if (ok) {
        if (cursor.hasSelection()) {
            QTextCharFormat f;
            f.setFont(font);
            cursor.mergeCharFormat(f);
        } else {
            RichEdit2->document()->setDefaultFont(font);
        }
    }
    RichEdit2->setFocus();
}

// ---------------------------------------------------------------- entry points

void SetLabelDialogRunner(std::function<int(TfrmLabelDlgBase&)> runner) { g_runner = std::move(runner); }
void SetLabelPrinterOutput(std::function<void(const zv::report::Document&, const QString&)> output)
{
    g_printerOutput = std::move(output);
}

// Runs the dialog modally unless a test runner is set, and gives the runner's or exec's result.
int RunLabelDialog(TfrmLabelDlgBase& dlg) { return g_runner ? g_runner(dlg) : dlg.exec(); }

// Label from template lines on the current record, with the type choice hidden; without the
// dialog, one copy is printed at once.
void PrintLabels(zv::db::DataSource* source, const QStringList& labelLines, bool showDialog)
{
    TfrmLabelDlgBase dlg;
    dlg.SetTemplateLines(labelLines);
    dlg.SetTypeGroupVisible(false);
    if (!dlg.BindDataSource(source)) return;
    dlg.FillFromTemplate();
    if (showDialog) RunLabelDialog(dlg);
    else dlg.PrintLabel(1);
    dlg.RestoreRecord();
}

void PrintLabelsForRows(zv::db::DataSource* source, const QStringList& labelLines,
                        const std::vector<zv::db::Bookmark>& rows)
{
    TfrmLabelDlgBase dlg;
    dlg.SetTemplateLines(labelLines);
    dlg.SetTypeGroupVisible(false);
    if (!dlg.BindDataSource(source)) return;
    std::vector<TLabel> labels;
    // The data source stays bound here, and each bookmark is made current before CurrentLabel
    // reads the label shown in the text box.
    for (zv::db::Bookmark row : rows) {
        dlg.DataSet()->gotoBookmark(row);
        labels.push_back(dlg.CurrentLabel());
    }
    dlg.PrintLabels(labels, 1);
    dlg.RestoreRecord();
}
