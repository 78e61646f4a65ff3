#include "frmTestData.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

TfrmTestData::TfrmTestData(TStartupPlatform& platform, QWidget* parent)
    : QDialog(parent), platform_(platform)
{
    setObjectName(QStringLiteral("frmTestData"));
    setWindowTitle(QStringLiteral("Sjekk database-katalogen..."));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Label1 = new QLabel(QStringLiteral("Databasen ligger:"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setMinimumWidth(360);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText(QStringLiteral("..."));
    Hint = new QLabel(QStringLiteral("( Prøv å finne NMK50.DBF... )"), this);
    Button3 = new QPushButton(QStringLiteral("Test"), this);
    Button3->setAutoDefault(false);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setMinimumHeight(130);
    Memo1->setPalette(palette());   // looks like part of the dialog, not an input
    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("&Avbryt"), this);
    bCancel->setAutoDefault(false);

    auto* path = new QHBoxLayout;
    path->addWidget(Edit1, 1);
    path->addWidget(SpeedButton1);
    auto* test = new QHBoxLayout;
    test->addWidget(Hint, 1);
    test->addWidget(Button3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(bCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(path);
    layout->addLayout(test);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);

    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmTestData::SpeedButton1Click);
    connect(Button3, &QPushButton::clicked, this, &TfrmTestData::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmTestData::Button1Click);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);

    ChooseDbfFile = [this](const QString& startFolder) {
        return QFileDialog::getOpenFileName(this, QString(), startFolder,
                                            QStringLiteral("*.DBF (*.DBF *.dbf)"));
    };
    FormCreate();
    adjustSize();
    if (parent == nullptr)
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
}

QString TfrmTestData::NormalisePath(const QString& text)
{
    QString path = text.trimmed();
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

QString TfrmTestData::IniPath() const
{
    return EkovdataIni(platform_);
}

bool TfrmTestData::HoldsNmk50(const QString& folder) const
{
    return !folder.isEmpty() && !platform_.findFile(folder, QStringLiteral("NMK50.DBF")).isEmpty();
}

// Folder names keep their letter case: the file system tells them apart.
void TfrmTestData::FormCreate()
{
    startPath_ = NormalisePath(platform_.iniString(IniPath(), QStringLiteral("Data"), QStringLiteral("DataPath")));
    Edit1->setText(startPath_);
}

void TfrmTestData::SpeedButton1Click()
{
    const QString file = ChooseDbfFile ? ChooseDbfFile(NormalisePath(Edit1->text())) : QString();
    if (!file.isEmpty())
        Edit1->setText(QFileInfo(file).absolutePath());
    Edit1->setText(NormalisePath(Edit1->text()));
}

void TfrmTestData::Button3Click()
{
    const QString path = NormalisePath(Edit1->text());
    Edit1->setText(path);
    Memo1->clear();
    Memo1->appendPlainText(QStringLiteral(" "));
    if (HoldsNmk50(path))
        Memo1->appendPlainText(QStringLiteral(" Angitt database er riktig. Datafilene ligger i ") + path);
    else
        Memo1->appendPlainText(QStringLiteral(" Angitt database er ikke riktig. Datafilene ligger IKKE i ") + path);
    Memo1->appendPlainText(QStringLiteral(" "));

    const QString program = NormalisePath(platform_.programFolder());
    const QString parent = NormalisePath(QFileInfo(program).path());
    for (const QString& other : {program, parent}) {
        if (other != path && HoldsNmk50(other)) {
            Memo1->appendPlainText(QStringLiteral(" Varsel: Det finnes også datafiler (NMK50.DBF) i ") + other);
            Memo1->appendPlainText(QStringLiteral(" "));
        }
    }
}

void TfrmTestData::Button1Click()
{
    const QString path = NormalisePath(Edit1->text());
    if (!HoldsNmk50(path)) {
        platform_.warningBox(QStringLiteral("Stien til Databasen er ikke riktig."),
                             QStringLiteral("Database-stien er feil..."));
        return;
    }
    if (!platform_.writeIniString(IniPath(), QStringLiteral("Data"), QStringLiteral("DataPath"), path)) {
        platform_.warningBox(QStringLiteral("Kunne ikke skrive ") + IniPath() + QStringLiteral("."),
                             QStringLiteral("Database-stien er feil..."));
        return;
    }
    if (path != startPath_) {
        platform_.informationBox(QStringLiteral("Programmet må startes på nytt."),
                                 QStringLiteral("Database-stien er endret..."));
        platform_.halt();
    }
    accept();
}
