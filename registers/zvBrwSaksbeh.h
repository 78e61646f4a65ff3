// TfrmBrwSaksbeh ("Saksbehandlere/Brukere"): the user register's list, over
// TdmBrwSaksbeh, opened from "&Brukerbehandling" of the main window's
// "&Verktøy". Only a user with the system right opens it: who may give
// rights must hold them all. Its rows open TfrmEdtSaksbeh; "Send E-Post" of
// the grid's menu writes to the row's user.
#pragma once

#include "framework/uFrmBrowse.h"

class TdmBrwSaksbeh;

class TfrmBrwSaksbeh : public TfrmBrowse {
    Q_OBJECT
public:
    explicit TfrmBrwSaksbeh(QWidget* parent = nullptr);

    static constexpr int kHelpContext = 1020;

    TdmBrwSaksbeh* Module() const;
    // The row's e-mail address opened through "mailto:" (failures ignored).
    void SendEPost();

private:
    void UpdateSendEPost();

    QAction* SendEPost1 = nullptr;
};
