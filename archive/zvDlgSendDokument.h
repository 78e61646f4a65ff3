// TfrmDlgSendDokument ("Send dokument som vedlegg / e-post"): a new mail with
// a card's document attached, shown for the user to read and change before
// it goes: "Til", "Emne", the text, and the attachment's name. "&Send" sends
// it through the office's mail server from the user's own address; a mail
// that cannot go is told and the window stays, with what the user wrote.
#pragma once

#include "framework/uDlgBase.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

class TfrmDlgSendDokument : public TfrmDlgBase {
    Q_OBJECT
public:
    TfrmDlgSendDokument(QWidget* parent, const QString& documentPath, const QString& recipient,
                        const QString& subject, const QString& body);

    // Sends the mail as it stands; true when the server took it (the user
    // told), false with the reason told.
    bool Send();

private:
    QString documentPath_;
    QLineEdit* eTil = nullptr;
    QLineEdit* eEmne = nullptr;
    QPlainTextEdit* mTekst = nullptr;
    QLabel* lblVedlegg = nullptr;
};
