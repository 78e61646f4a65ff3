#include "zvDlgSendDokument.h"

#include "DocumentMail.h"

#include "core/uGlobals.h"

#include "framework/Wait.h"
#include "net/SmtpMail.h"
#include "sys/Dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using zv::sys::Dialogs;

TfrmDlgSendDokument::TfrmDlgSendDokument(QWidget* parent, const QString& documentPath, const QString& recipient,
                                         const QString& subject, const QString& body)
    : TfrmDlgBase(parent), documentPath_(documentPath)
{
    setObjectName(QStringLiteral("frmDlgSendDokument"));
    setWindowTitle(QStringLiteral("Send dokument som vedlegg / e-post"));
    resize(520, 380);
    auto* form = new QFormLayout(Panel1);
    eTil = new QLineEdit(recipient, Panel1);
    eTil->setObjectName(QStringLiteral("eTil"));
    form->addRow(QStringLiteral("Til:"), eTil);
    eEmne = new QLineEdit(subject, Panel1);
    eEmne->setObjectName(QStringLiteral("eEmne"));
    form->addRow(QStringLiteral("Emne:"), eEmne);
    lblVedlegg = new QLabel(Panel1);
    lblVedlegg->setObjectName(QStringLiteral("lblVedlegg"));
    lblVedlegg->setTextFormat(Qt::PlainText);
    lblVedlegg->setText(QFileInfo(documentPath).fileName());
    form->addRow(QStringLiteral("Vedlegg:"), lblVedlegg);
    mTekst = new QPlainTextEdit(body, Panel1);
    mTekst->setObjectName(QStringLiteral("mTekst"));
    form->addRow(mTekst);
    BitBtn1->setText(QStringLiteral("&Send"));
    BitBtn3->hide();
    // "&Send" closes the window only once the mail has gone.
    disconnect(BitBtn1, nullptr, this, nullptr);
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        if (Send())
            accept();
    });
    (eTil->text().trimmed().isEmpty() ? eTil : static_cast<QWidget*>(mTekst))->setFocus();
}

bool TfrmDlgSendDokument::Send()
{
    const QString to = eTil->text().trimmed();
    if (const QString refusal = DocumentMail::Refusal(SmtpServer, MyAddr, to); !refusal.isEmpty()) {
        Dialogs::current().message(refusal);
        return false;
    }
    QFile file(documentPath_);
    if (!file.open(QIODevice::ReadOnly)) {
        Dialogs::current().message(QStringLiteral("Kunne ikke lese dokumentet ") + documentPath_ + QStringLiteral(":\r")
                                   + file.errorString());
        return false;
    }
    zv::net::MailMessage mail;
    mail.server = SmtpServer.trimmed();
    mail.from = MyAddr.trimmed();
    mail.to = to;
    mail.subject = eEmne->text().trimmed();
    mail.body = mTekst->toPlainText();
    mail.attachments.append(DocumentMail::Attachment(documentPath_, file.readAll()));
    zv::net::MailResult result;
    {
        TBusyCursor busy;
        result = zv::net::sendMail(mail);
    }
    if (!result.ok) {
        Dialogs::current().message(QStringLiteral("Dokumentet ble ikke sendt:\r") + result.error);
        return false;
    }
    Dialogs::current().information(QStringLiteral("Dokumentet er sendt til ") + to + QLatin1Char('.'));
    return true;
}
