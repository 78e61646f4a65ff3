/*
 * Implements the login checks on top of TfrmLogin. A user code is looked up in the user directory
 * and the record is kept in current_. The password is then tested against that record or the
 * office's master setting. ApplyLogin reads the record again, checks it again and hands a
 * TLoginGrant to the security object. A lookup or check that throws shows the exception text and
 * answers false, so the dialog stays open.
 */
#include "zvlogin.h"

#include "core/uSecClass.h"

#include "db/DataSet.h"
#include "sys/Dialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <exception>

const char* const TfrmLogin1::kMasterSetting = "MASTER";

namespace {

const char* const kPlaceholderPassword = "ZQZQZQ";

} // namespace

TfrmLogin1::TfrmLogin1(const TUserDirectory& users, TSecClass& sec, QWidget* parent)
    : TfrmLogin(parent), users_(users), sec_(sec)
{
    setWindowTitle(QStringLiteral("Pålogging"));
    setProperty("helpContext", kHelpContext);
    lblUser = new QLabel(this);
    lblUser->setTextFormat(Qt::PlainText);
    lblUser->setObjectName(QStringLiteral("lblUser"));
    QPalette pal = lblUser->palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    lblUser->setPalette(pal);
    lblUser->setMinimumWidth(180);
    Grid()->addWidget(lblUser, 0, 2);
    // editingFinished fires when the code field loses focus or Enter is pressed, so the name label
    // follows each finished edit.
    connect(eUser, &QLineEdit::editingFinished, this, &TfrmLogin1::eUserExit);
}

void TfrmLogin1::showEvent(QShowEvent* event)
{
    TfrmLogin::showEvent(event);
    FormActivate();
}

void TfrmLogin1::FormActivate()
{
    bOk->setEnabled(false);
    eUser->setText(QStringLiteral("XXX"));
    ePassword->setText(QLatin1String(kPlaceholderPassword));
    bOk->setEnabled(false);
    lblUser->clear();  // nothing to say before a code has been typed
    eUser->setFocus();
    eUser->selectAll();
}

void TfrmLogin1::eUserExit()
{
    CheckUser(eUser->text());
}

bool TfrmLogin1::CheckUser(const QString& userCode)
{
    // Cleared first, so a failed or throwing lookup leaves no earlier user behind for
    // CheckPassword.
    current_.reset();
    try {
        // The code is trimmed before the lookup, so " abc " and "abc" find the same record.
        current_ = users_.FindUser(userCode.trimmed());
    } catch (const std::exception& e) {
        lblUser->clear();
        zv::sys::Dialogs::current().message(QString::fromUtf8(e.what()));
        return false;
    }
    lblUser->setText(current_ ? current_->Tekst.trimmed() : QStringLiteral("Ugyldig brukernavn"));
    return current_.has_value();
}

bool TfrmLogin1::IsMasterPassword(const QString& password) const
{
    // Only the office's own word: with the setting blank or missing there is
    // no master password, never a built-in one.
    const QString master = users_.Setting(QLatin1String(kMasterSetting), QString()).trimmed().toUpper();
    // Both sides are trimmed and upper-cased: with the setting " Hemmelig", typing "hemmelig "
    // matches.
    return !master.isEmpty() && password.trimmed().toUpper() == master;
}

bool TfrmLogin1::CheckPassword(const QString& password)
{
    // Without a current user no password can match, master or not.
    if (!current_)
        return false;
    try {
        return PasswordMatches(current_->Diverse, password) || IsMasterPassword(password);
    } catch (const std::exception& e) {
        zv::sys::Dialogs::current().message(QString::fromUtf8(e.what()));
        return false;
    }
}

bool TfrmLogin1::ApplyLogin()
{
    const QString password = ePassword->text();
    // The record of the code on the screen, read now: never one a previous
    // lookup left behind.
    if (!CheckUser(eUser->text()) || !CheckPassword(password))
        return false;
    try {
        // Worked out once more so that the grant records whether the master password, not the
        // user's own, let them in.
        const bool master = IsMasterPassword(password);
        const TLoginGrant grant{current_->Kode, current_->Tekst, current_->Diverse, master,
                                users_.Flag(QStringLiteral("USELAB")), users_.Flag(QStringLiteral("USEMHV"))};
        ApplyLoginGrant(sec_, grant);
    } catch (const std::exception& e) {
        zv::sys::Dialogs::current().message(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}
