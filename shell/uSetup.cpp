/*
 * Implements the setup dialog that edits three data folders and three printer choices, stored
 * under two settings groups through RegFile. FormCreate fills the printer lists and loads saved
 * values, with trailing slashes removed. OK is rerouted from the base dialog's direct accept to
 * BitBtn1Click, which runs CanSave and SaveSettings before accepting. Folder picking goes through
 * the replaceable ChooseFolder function, and FolderField builds an edit-plus-button row whose
 * button calls one of the three picker members.
 */
#include "uSetup.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kData = QStringLiteral("Settings\\Data");
const QString kPrinters = QStringLiteral("Settings\\Printers");

void FillPrinters(QComboBox* combo)
{
    combo->setEditable(true);
    // The combo is editable, so a saved name that is not among the installed printers can still be
    // shown and saved.
    combo->addItems(QPrinterInfo::availablePrinterNames());
}

} // namespace

QString WithoutTrailingSlash(const QString& folder)
{
    QString s = folder;
    // Strips every trailing separator of either kind, for example "c:\\data\\//" becomes
    // "c:\\data".
    while (s.endsWith(QLatin1Char('\\')) || s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}

QString WithTrailingBackslash(const QString& folder)
{
    const QString s = WithoutTrailingSlash(folder.trimmed());
    // Blank input gives an empty string. Any other input gets exactly one backslash, so "\\" comes
    // back as "\\" and " d:/x/ " becomes "d:/x\\".
    return s.isEmpty() && folder.trimmed().isEmpty() ? QString() : s + QLatin1Char('\\');
}

TfrmSetup::TfrmSetup(QWidget* parent) : TfrmDlgBase(parent), RegFile(zv::sys::Registry::application())
{
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("Oppsett"));
    PageControl1 = new QTabWidget(Panel1);
    eLocalData = new QLineEdit(this);
    eCommonData = new QLineEdit(this);
    eDocData = new QLineEdit(this);
    cbLocalPrinter = new QComboBox(this);
    cbLabelPrinter = new QComboBox(this);
    cbCommonPrinter = new QComboBox(this);
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);

    // OK saves only after the checks.
    disconnect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

    // Stored as a replaceable function so the folder dialog can be swapped out. PickFolder also
    // accepts an empty function and treats it as cancel.
    ChooseFolder = [this](const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(this, title, start);
    };
}

TfrmSetup::~TfrmSetup() = default;

void TfrmSetup::FormCreate(const QString& defaultLocal)
{
    PageControl1->setCurrentIndex(0);
    for (QComboBox* c : {cbLocalPrinter, cbLabelPrinter, cbCommonPrinter})
        FillPrinters(c);
    // Only the local folder default comes from the caller; the public and document folders default
    // to "c:".
    eLocalData->setText(WithoutTrailingSlash(RegFile.readString(kData, QStringLiteral("Local"), defaultLocal)));
    eCommonData->setText(WithoutTrailingSlash(RegFile.readString(kData, QStringLiteral("Public"), QStringLiteral("c:"))));
    eDocData->setText(WithoutTrailingSlash(RegFile.readString(kData, QStringLiteral("Document"), QStringLiteral("c:"))));
    cbLocalPrinter->setCurrentText(RegFile.readString(kPrinters, QStringLiteral("Local")));
    cbLabelPrinter->setCurrentText(RegFile.readString(kPrinters, QStringLiteral("Label")));
    cbCommonPrinter->setCurrentText(RegFile.readString(kPrinters, QStringLiteral("Common")));
}

// The edit is passed by reference to its pointer and reparented into the returned row. The row
// itself has no parent until the caller places it. The button calls the given member through the
// member pointer.
QWidget* TfrmSetup::FolderField(QLineEdit*& edit, const QString& objectName, void (TfrmSetup::*pick)())
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    edit->setObjectName(objectName);
    edit->setParent(box);
    auto* button = new QToolButton(box);
    button->setText(QStringLiteral("..."));
    button->setObjectName(objectName + QStringLiteral("Button"));
    row->addWidget(edit);
    row->addWidget(button);
    connect(button, &QToolButton::clicked, this, [this, pick] { (this->*pick)(); });
    return box;
}

void TfrmSetup::PickFolder(QLineEdit* edit, const QString& title)
{
    const QString chosen = ChooseFolder ? ChooseFolder(title, edit->text()) : QString();
    // An empty result, as from a cancelled folder dialog, leaves the current text untouched.
    if (!chosen.isEmpty())
        edit->setText(chosen);
}

void TfrmSetup::eLocalDataCustomDlg()
{
    PickFolder(eLocalData, QStringLiteral("Velg katalog for lokale data"));
}

void TfrmSetup::eCommonDataCustomDlg()
{
    PickFolder(eCommonData, QStringLiteral("Velg katalog for felles data"));
}

void TfrmSetup::eDocDataCustomDlg()
{
    PickFolder(eDocData, QStringLiteral("Velg dokumentområde"));
}

void TfrmSetup::BitBtn1Click()
{
    // Moves focus off a visible child of this dialog before the checks, so whatever reacts to that
    // widget losing focus runs before CanSave reads the fields.
    if (QWidget* w = QApplication::focusWidget(); w && w->isVisible() && isAncestorOf(w))
        focusNextChild();
    // A failing CanSave or SaveSettings leaves the dialog open.
    if (!CanSave())
        return;
    if (!SaveSettings())
        return;
    accept();
}

bool TfrmSetup::SaveSettings()
{
    // Folders are saved without trailing slashes, the same form FormCreate loads. Printer names
    // are saved exactly as shown, including names typed by hand.
    RegFile.writeString(kData, QStringLiteral("Public"), WithoutTrailingSlash(eCommonData->text()));
    RegFile.writeString(kData, QStringLiteral("Local"), WithoutTrailingSlash(eLocalData->text()));
    RegFile.writeString(kData, QStringLiteral("Document"), WithoutTrailingSlash(eDocData->text()));
    RegFile.writeString(kPrinters, QStringLiteral("Local"), cbLocalPrinter->currentText());
    RegFile.writeString(kPrinters, QStringLiteral("Label"), cbLabelPrinter->currentText());
    RegFile.writeString(kPrinters, QStringLiteral("Common"), cbCommonPrinter->currentText());
    return true;
}
