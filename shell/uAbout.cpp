/*
 * Builds the about dialog in code: an icon beside a bold title and a version line above a centered
 * OK button that accepts the dialog. The constructor lays out the widgets and then calls
 * FormCreate, which fills them from the application title, the application window icon, the global
 * version and server-mode values, and the program file's modification date. VersionText is static
 * and takes all its inputs as arguments, so the version line can be built and checked without a
 * dialog.
 */
#include "uAbout.h"

#include "core/uGlobals.h"

#include "sys/ApplicationTitle.h"

#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shown in the version label until FormCreate runs. VersionText also compares its input against
// this text, so a version equal to it comes back as is rather than wrapped in the version line.
const char* const kNoVersion = "Ingen versjonsinfo";

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Om.."));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setFixedSize(48, 48);
    top->addWidget(ProgramIcon);
    auto* texts = new QVBoxLayout;
    ProductName = new QLabel(this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont font = ProductName->font();
    font.setBold(true);
    // The title is 1.4 times the default label size, for example 9 pt becomes 12.6 pt.
    font.setPointSizeF(font.pointSizeF() * 1.4);
    ProductName->setFont(font);
    Version = new QLabel(QLatin1String(kNoVersion), this);
    Version->setObjectName(QStringLiteral("Version"));
    texts->addWidget(ProductName);
    texts->addWidget(Version);
    top->addLayout(texts, 1);
    layout->addLayout(top);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    buttons->addWidget(OKButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // Runs last because it writes into the labels created above.
    FormCreate();
}

void TAboutBox::FormCreate()
{
    ProductName->setText(zv::sys::applicationTitle());
    const QIcon icon = QApplication::windowIcon();
    // With no window icon set, the icon label stays empty but keeps its fixed 48x48 space.
    if (!icon.isNull())
        ProgramIcon->setPixmap(icon.pixmap(48, 48));
    // The date shown is the executable's last modification time on disk.
    const QDate fileDate = QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date();
    Version->setText(VersionText(GetExeVersion(), fileDate, ServerMode));
    setMinimumWidth(320);
}

QString TAboutBox::VersionText(const QString& version, const QDate& fileDate, bool serverMode)
{
    // An empty version also gives the placeholder. Otherwise, for version "2.1" the result is
    // "Versjon: 2.1 datert " followed by the file date as dd.MM.yyyy, plus " [Klient/Server]" in
    // server mode.
    if (version.isEmpty() || version == QLatin1String(kNoVersion))
        return QLatin1String(kNoVersion);
    QString text = QStringLiteral("Versjon: ") + version + QStringLiteral(" datert ") +
                   fileDate.toString(QStringLiteral("dd.MM.yyyy"));
    if (serverMode)
        text += QStringLiteral(" [Klient/Server]");
    return text;
}
