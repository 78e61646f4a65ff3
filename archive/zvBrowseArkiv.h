// TfrmBrwArkiv ("Arkiv/brevjournal"): the compact list of cards that other
// windows dock on their tabs, tied to their record (the addressee windows by
// REKV and ARKSTED, the case windows by SAKAAR+SAKNR). It opens the card
// window on a row, and the row's document; it never deletes. Needs the
// archive read right.
#pragma once

#include "framework/uFrmBrowse.h"

class QAction;
class TdmBrwArkiv;

class TfrmBrwArkiv : public TfrmBrowse {
    Q_OBJECT
public:
    explicit TfrmBrwArkiv(QWidget* parent = nullptr);

    TdmBrwArkiv* Module() const;
    QString DocumentPath() const;
    void OpenDocument();
    // "Send dokument som vedlegg / e-post": a mail to the card's addressee
    // with the document attached.
    void SendAsAttachment();

private:
    void CreateMenus();
    void UpdateCommands();

    QAction* acOpenDoc = nullptr;
    QAction* acAttachment = nullptr;
};
