#include "zvDlgOverforing.h"

#include "LabTransfer.h"
#include "zvdmOverforing.h"

#include "framework/PrintLibraries.h"

#include "core/uGlobals.h"
#include "core/uSecClass.h"
#include "core/uTraceList.h"

#include "sys/Clock.h"
#include "sys/Dialogs.h"
#include "sys/Folders.h"
#include "sys/Machine.h"
#include "sys/Shell.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The print dialog's "F&il": the letter comes back as a PDF.
constexpr int kFileItem = 0;
// "&Felles skriver" for the paper copy.
constexpr int kCommonPrinterItem = 2;
const QString kLetterTemplate = QStringLiteral("SvarbrevI");

} // namespace

TfrmDlgOverforing::TfrmDlgOverforing(QWidget* parent) : TfrmDlgBase(parent)
{
    setObjectName(QStringLiteral("frmDlgOverforing"));
    setWindowTitle(QStringLiteral("Lab-rapporter"));
    auto* layout = new QVBoxLayout(Panel1);
    auto* title = new QLabel(QStringLiteral("Overføring av besvarte"));
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    layout->addWidget(title);
    auto* group = new QGroupBox(QStringLiteral(" Velg alternativer "));
    auto* g = new QVBoxLayout(group);
    Label2 = new QLabel(QStringLiteral("Status:"));
    Label2->setObjectName(QStringLiteral("Label2"));
    lblAntall = new QLabel;
    lblAntall->setObjectName(QStringLiteral("lblAntall"));
    lblMin = new QLabel(QStringLiteral("Ingen aksjon:"));
    lblMin->setObjectName(QStringLiteral("lblMin"));
    cbTaMedSiste = new QCheckBox(QStringLiteral("Ta med svar som ble skrevet sist på nytt"));
    cbTaMedSiste->setObjectName(QStringLiteral("cbTaMedSiste"));
    cbPreview = new QCheckBox(QStringLiteral("Kun utskrift til forhåndsvisning (ingen direkte utskrift til printer)"));
    cbPreview->setObjectName(QStringLiteral("cbPreview"));
    pgStatus = new QProgressBar;
    pgStatus->setObjectName(QStringLiteral("pgStatus"));
    pgMin = new QProgressBar;
    pgMin->setObjectName(QStringLiteral("pgMin"));
    for (QWidget* w : std::initializer_list<QWidget*>{lblAntall, Label2, lblMin, pgStatus, pgMin, cbTaMedSiste, cbPreview})
        g->addWidget(w);
    layout->addWidget(group, 1);
    pnlWait = new QLabel(QStringLiteral("Vent litt..."));
    pnlWait->setObjectName(QStringLiteral("pnlWait"));
    pnlWait->hide();
    layout->addWidget(pnlWait);
    BitBtn1->setText(QStringLiteral("Start"));
    BitBtn2->setText(QStringLiteral("Lukk"));
    disconnect(BitBtn1, nullptr, this, nullptr);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { TransferAnswered(); });
    resize(560, 380);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        module_ = new TdmOverforing(this);
        module_->DoCreate();
        UpdateCount();
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Overføring av besvarte"), e);
        zv::sys::Dialogs::current().error(QString::fromUtf8(e.what()), QStringLiteral("Lab-rapporter"));
        BitBtn1->setEnabled(false);
    }
    QApplication::restoreOverrideCursor();
}

TfrmDlgOverforing::~TfrmDlgOverforing() = default;

void TfrmDlgOverforing::UpdateCount()
{
    const int n = int(module_->SeriesInWork().size());
    lblAntall->setText(QStringLiteral("Det er ") + QString::number(n)
                       + QStringLiteral(" prøver under arbeid som skal gjennomgås."));
    BitBtn1->setEnabled(n > 0);
    pgStatus->setRange(0, std::max(n, 1));
    pgStatus->setValue(0);
}

void TfrmDlgOverforing::TransferAnswered()
{
    BitBtn1->setEnabled(false);
    BitBtn2->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString user = SecClass ? SecClass->UserName : QString();
    log_ = {QStringLiteral("Overføring av besvarte ")
                + zv::sys::Clock::current().now().toString(QStringLiteral("dd.MM.yyyy hh:mm")) + QStringLiteral(" av ")
                + user,
            QString()};
    TLabTransfer run(*module_);
    run.WriteLastAgain = cbTaMedSiste->isChecked();
    run.UserCode = SecClass ? SecClass->UserCode : QString();
    const auto refresh = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    run.ShowStep = [this, refresh](const QString& t) { Label2->setText(t); refresh(); };
    run.ShowSeries = [this, refresh](const QString& t) { lblMin->setText(t); refresh(); };
    run.ShowSeriesProgress = [this](int position, int count) {
        pgStatus->setRange(0, std::max(count, 1));
        pgStatus->setValue(position);
    };
    run.ShowStepProgress = [this](int position, int count) {
        pgMin->setRange(0, std::max(count, 1));
        pgMin->setValue(position);
    };
    // The archive's copy is made apart from the paper: silently, as a PDF.
    run.MakeLetterPdf = [](const TTransferSeries& s) {
        return PrintSvarbrev(DataPath, kLetterTemplate, s.PkSerie, true, kFileItem, QStringLiteral("Svarbrev"), false);
    };
    run.PrintLetter = [](const TTransferSeries& s) {
        PrintSvarbrev(DataPath, kLetterTemplate, s.PkSerie, false, kCommonPrinterItem, QStringLiteral("Svarbrev"));
    };
    bool stopped = false;
    try {
        run.Run();
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Overføring av besvarte"), e);
        run.Log << QString() << QStringLiteral("Overføringen stoppet: ") + QString::fromUtf8(e.what());
        stopped = true;
    }
    log_ << run.Log;
    SaveLog();
    QApplication::restoreOverrideCursor();
    BitBtn2->setEnabled(true);
    BitBtn1->setEnabled(false);
    // The last words say what did not go.
    if (stopped) {
        lblAntall->setText(QStringLiteral("Overføringen stoppet. Se årsaken i loggen."));
        Label2->setText(QStringLiteral("Oppgavene er ikke fullført"));
    } else if (run.Failed > 0) {
        lblAntall->setText(NotTransferredText(run.Failed) + QStringLiteral(" Se årsaken i loggen."));
    } else {
        lblAntall->setText(QStringLiteral("Ferdig!"));
    }
    cbTaMedSiste->setEnabled(false);
    cbPreview->setEnabled(false);
}

QString TfrmDlgOverforing::TransferLogName()
{
    QString host = zv::sys::Machine::current().computerName();
    // The name is a file name: nothing of the host's name but letters,
    // digits, "-" and "_".
    for (QChar& c : host)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    return QStringLiteral("overf-") + (host.isEmpty() ? QStringLiteral("pc") : host) + QLatin1Char('-')
           + QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".txt");
}

// The log is kept whatever the run did, in this user's own temporary folder.
void TfrmDlgOverforing::SaveLog()
{
    // Named for this workstation and process: two runs never share the log.
    logPath_ = QDir(zv::sys::Folders::privateTempFolder()).filePath(TransferLogName());
    QSaveFile out(logPath_);
    const QByteArray text = log_.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        zv::sys::Dialogs::current().error(QStringLiteral("Kunne ikke lagre loggen ") + logPath_ + QStringLiteral(":\r")
                                              + log_.join(QLatin1Char('\r')),
                                          QStringLiteral("Lab-rapporter"));
        return;
    }
    zv::sys::Shell::current().open(QUrl::fromLocalFile(logPath_));
}
