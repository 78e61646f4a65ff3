/*
 * Keeps web-publishing settings in a two-column table of names and values whose rows are addressed
 * from 1. AddRow builds the rows and may mark one as secret: its real value lives in a custom item
 * role, while the cell shows one dot per character. FormCreate then fills each row from the INI
 * file or, for the secret row, from the secret store, and StoreValues writes them back the same
 * way. TwebSetup adds its five rows and loads them, then stores them on destruction if "Lagre som
 * standard" is ticked.
 */
#include "zvWebDeploySetup.h"

#include "core/UserDirectory.h"
#include "sys/Folders.h"
#include "sys/SecretStore.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("webSetup");
const QString kSecretScope = QStringLiteral("Ftp");
// The item role holding a secret cell's real text; the display role holds only dots.
const int kSecretRole = Qt::UserRole + 1;
const QString kPasswordSetting = QStringLiteral("FTPPASSORD");
const QString kPasswordDefault = QStringLiteral("vintrelo");
// Set through SetSharedSettings and not owned. While it is null, the built-in default password is
// used.
const TUserDirectory* gSharedSettings = nullptr;

// The password cell shows dots and is typed into blind.
class SecretDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* e = new QLineEdit(parent);
        e->setEchoMode(QLineEdit::Password);
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The editor starts from the real value, not the dots.
        static_cast<QLineEdit*>(editor)->setText(index.data(kSecretRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QString v = static_cast<QLineEdit*>(editor)->text();
        model->setData(index, v, kSecretRole);
        // The display gets as many dots as the value has characters, so "abc" shows three.
        model->setData(index, QString(v.size(), QChar(0x2022)), Qt::DisplayRole);
    }
};

} // namespace

TfrmWebDeploySetup::TfrmWebDeploySetup(QWidget* parent) : QDialog(parent), ini_(IniPath())
{
    setWindowTitle(QStringLiteral("Oppsett for distribusjon til web-side"));
    ValueListEditor1 = new QTableWidget(0, 2, this);
    ValueListEditor1->setHorizontalHeaderLabels({QStringLiteral("Navn"), QStringLiteral("Beskrivelse")});
    ValueListEditor1->verticalHeader()->hide();
    ValueListEditor1->setColumnWidth(0, 130);
    ValueListEditor1->setColumnWidth(1, 317);
    ValueListEditor1->horizontalHeader()->setStretchLastSection(true);
    resize(480, 260);
}

TfrmWebDeploySetup::~TfrmWebDeploySetup() = default;

QString TfrmWebDeploySetup::IniPath()
{
    // The name without its last suffix: a program file "Tilsyn.exe" gives programFolder +
    // "/Tilsyn.INI". An empty name falls back to a fixed one.
    const QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return zv::sys::Folders::programFolder() + QLatin1Char('/') + (base.isEmpty() ? QStringLiteral("zorvo") : base)
        + QStringLiteral(".INI");
}

void TfrmWebDeploySetup::AddRow(const QString& key, const QString& defaultValue, bool secret)
{
    const int r = ValueListEditor1->rowCount();
    ValueListEditor1->insertRow(r);
    auto* k = new QTableWidgetItem(key);
    // The name cell is only enabled, so it cannot be edited or selected.
    k->setFlags(Qt::ItemIsEnabled);
    ValueListEditor1->setItem(r, 0, k);
    // An empty value cell is made for every row, so Value and SetValue always find an item for
    // rows inside the table.
    ValueListEditor1->setItem(r, 1, new QTableWidgetItem);
    if (secret) {
        // Only one secret row is remembered; a second secret row would move secretRow_ to itself.
        secretRow_ = r + 1;
        ValueListEditor1->setItemDelegateForRow(r, new SecretDelegate(ValueListEditor1));
    }
    // Called after secretRow_ is set, so a secret default is masked too.
    SetValue(r + 1, defaultValue);
}

int TfrmWebDeploySetup::RowCount() const { return ValueListEditor1->rowCount(); }

QString TfrmWebDeploySetup::Value(int row) const
{
    // A row outside the table has no item and gives an empty string.
    const QTableWidgetItem* it = ValueListEditor1->item(row - 1, 1);
    if (!it) return QString();
    return row == secretRow_ ? it->data(kSecretRole).toString() : it->text();
}

void TfrmWebDeploySetup::SetValue(int row, const QString& value)
{
    QTableWidgetItem* it = ValueListEditor1->item(row - 1, 1);
    if (!it) return;
    if (row == secretRow_) {
        it->setData(kSecretRole, value);
        it->setText(QString(value.size(), QChar(0x2022)));
    } else {
        it->setText(value);
    }
}

void TfrmWebDeploySetup::SetSharedSettings(const TUserDirectory* settings) { gSharedSettings = settings; }

QString TfrmWebDeploySetup::SharedPassword()
{
    if (!gSharedSettings) return kPasswordDefault;
    try {
        return gSharedSettings->Setting(kPasswordSetting, kPasswordDefault);
    } catch (const std::exception&) {
        // An unreadable code table leaves the built-in value.
        return kPasswordDefault;
    }
}

void TfrmWebDeploySetup::FormCreate()
{
    const zv::sys::SecretStore secrets;
    for (int row = 1; row <= RowCount(); ++row) {
        const QString key = ValueListEditor1->item(row - 1, 0)->text();
        if (row == secretRow_) {
            // A password the user has stored wins; with none, the shared one is shown.
            SetValue(row, secrets.contains(kSecretScope, key) ? secrets.read(kSecretScope, key) : SharedPassword());
        } else {
            // The value already in the row, the default from AddRow, is kept when the INI file has
            // no entry.
            SetValue(row, ini_.readString(kSection, key, Value(row)));
        }
    }
}

void TfrmWebDeploySetup::StoreValues()
{
    zv::sys::SecretStore secrets;
    for (int row = 1; row <= RowCount(); ++row) {
        const QString key = ValueListEditor1->item(row - 1, 0)->text();
        if (row == secretRow_) {
            // The shared password is not copied: a later change by the office reaches this user too.
            if (Value(row) == SharedPassword()) secrets.remove(kSecretScope, key);
            else secrets.write(kSecretScope, key, Value(row));
        }
        else ini_.writeString(kSection, key, Value(row));
    }
}

TwebSetup::TwebSetup(QWidget* parent) : TfrmWebDeploySetup(parent)
{
    setObjectName(QStringLiteral("webSetup"));
    // The order of these calls fixes the row numbers, with the password as row 3. FormCreate needs
    // the rows to exist first.
    AddRow(QStringLiteral("FTP-adresse"), QString());
    AddRow(QStringLiteral("Brukernavn"), QString());
    AddRow(QStringLiteral("Passord"), QString(), true);
    AddRow(QStringLiteral("Katalog"), QStringLiteral("/deploy"));
    AddRow(QStringLiteral("Filnavn"), QStringLiteral("filnavn.html"));
    FormCreate();

    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(ValueListEditor1);
    SaveAsDefault = new QCheckBox(QStringLiteral("Lagre som standard"), page);
    pageLayout->addWidget(SaveAsDefault);
    tabs->addTab(page, QStringLiteral("Serverinnstillinger"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Avbryt"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
}

TwebSetup::~TwebSetup() { FormDestroy(); }

void TwebSetup::FormDestroy()
{
    // stored_ keeps an earlier FormDestroy call from storing a second time at destruction.
    if (stored_) return;
    stored_ = true;
    // Nothing is written unless the box is ticked, and it starts unticked.
    if (SaveAsDefault->isChecked()) StoreValues();
}
