/*
 * Finds users and settings in the code table and runs the login dialog on top of them.
 * TCodeTableUsers reads records by kind and code (kind "I" for users, "*" for settings), by a
 * keyed seek when the table carries the NMK50 tag and otherwise by scanning every row. TfrmLogin1
 * resets its fields when shown, looks up the typed code when the user box is left and shows that
 * user's text or an error. ApplyLogin looks the code up again, checks the password and hands a
 * TLoginGrant to ApplyLoginGrant. current_ is the state CheckUser sets and CheckPassword and
 * ApplyLogin read.
 */
#include "zvlogin.h"

#include "uSecClass.h"

#include "uGlobals.h"

#include "db/DataSet.h"
#include "db/TableDataSet.h"
#include "sys/Dialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <exception>

const char* const TfrmLogin1::kMasterSetting = "MASTER";
const char* const TfrmLogin1::kMasterDefault = "TRUVEK";

namespace {

const char* const kPlaceholderPassword = "ZQZQZQ";
const char* const kCodeTag = "NMK50";

} // namespace

// Returns nullopt for a blank code or an inactive table. `t` is compared as given, while the
// stored kind and code are trimmed. When no keyed seek is possible, rows are visited in bookmark
// order and the first match wins.
std::optional<TUserRecord> TCodeTableUsers::Find(const QString& t, const QString& kode) const
{
    const QString wanted = kode.trimmed();
    if (wanted.isEmpty() || !codes_.active())
        return std::nullopt;
    if (auto* table = dynamic_cast<zv::db::TableDataSet*>(&codes_);
        table && table->tagNames().contains(QLatin1String(kCodeTag), Qt::CaseInsensitive))
        return Seek(*table, t, wanted);
    zv::db::Field& fT = codes_.field(QStringLiteral("T"));
    zv::db::Field& fKode = codes_.field(QStringLiteral("KODE"));
    std::optional<TUserRecord> found;
    for (zv::db::Bookmark b : codes_.bookmarks()) {
        codes_.visitRow(b, [&] {
            if (fT.asString().trimmed() == t && fKode.asString().trimmed() == wanted)
                found = Current();
        });
        if (found)
            break;
    }
    return found;
}

// The record under the code table's own key (kind + code padded to 6); the
// table's order and record are put back afterwards.
std::optional<TUserRecord> TCodeTableUsers::Seek(zv::db::TableDataSet& table, const QString& t,
                                                  const QString& kode) const
{
    // Switches to the NMK50 order only when another order is active, then seeks kind plus code
    // padded to 6. For example, "I" and "AB" give "I" followed by "AB" padded to six characters.
    const QString order = table.indexName();
    const zv::db::Bookmark at = table.bookmark();
    const bool reorder = order.compare(QLatin1String(kCodeTag), Qt::CaseInsensitive) != 0;
    if (reorder)
        table.setIndexName(QLatin1String(kCodeTag));
    std::optional<TUserRecord> found;
    if (table.findKey(t + PadRight(kode, 6), true))
        found = Current();
    if (reorder)
        table.setIndexName(order);
    // The earlier position is restored only if there was one and it is still valid.
    if (at && table.bookmarkValid(at))
        table.gotoBookmark(at);
    return found;
}

TUserRecord TCodeTableUsers::Current() const
{
    // DIVERSE is optional: a table without it yields an empty Diverse.
    const zv::db::Field* diverse = codes_.findField(QStringLiteral("DIVERSE"));
    return TUserRecord{codes_.field(QStringLiteral("KODE")).asString(), codes_.field(QStringLiteral("TEKST")).asString(),
                       diverse ? diverse->asString() : QString()};
}

std::optional<TUserRecord> TCodeTableUsers::FindUser(const QString& userCode) const
{
    return Find(QStringLiteral("I"), userCode);
}

// A missing record or a blank text gives defaultValue.
QString TCodeTableUsers::Setting(const QString& kode, const QString& defaultValue) const
{
    const auto record = Find(QStringLiteral("*"), kode);
    const QString text = record ? record->Tekst.trimmed() : QString();
    return text.isEmpty() ? defaultValue : text;
}

TfrmLogin1::TfrmLogin1(const TUserDirectory& users, TSecClass& sec, QWidget* parent)
    : TfrmLogin(parent), users_(users), sec_(sec)
{
    setWindowTitle(QStringLiteral("Pålogging"));
    setProperty("helpContext", kHelpContext);
    lblUser = new QLabel(this);
    lblUser->setObjectName(QStringLiteral("lblUser"));
    QPalette pal = lblUser->palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    lblUser->setPalette(pal);
    lblUser->setMinimumWidth(180);
    Grid()->addWidget(lblUser, 0, 2);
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

// current_ is cleared first, so a failed or throwing lookup never leaves the previous user in
// place. The label shows the user's text or the invalid-name message.
bool TfrmLogin1::CheckUser(const QString& userCode)
{
    current_.reset();
    try {
        current_ = users_.FindUser(userCode.trimmed());
    } catch (const std::exception& e) {
        lblUser->clear();
        zv::sys::Dialogs::current().message(QString::fromUtf8(e.what()));
        return false;
    }
    lblUser->setText(current_ ? current_->Tekst.trimmed() : QStringLiteral("Ugyldig brukernavn"));
    return current_.has_value();
}

// Compares trimmed and upper-cased on both sides; a blank setting never matches.
bool TfrmLogin1::IsMasterPassword(const QString& password) const
{
    const QString master =
        users_.Setting(QLatin1String(kMasterSetting), QLatin1String(kMasterDefault)).trimmed().toUpper();
    return !master.isEmpty() && password.trimmed().toUpper() == master;
}

// Fails unless CheckUser has found a user. The password matches either the user's Diverse or the
// master setting.
bool TfrmLogin1::CheckPassword(const QString& password)
{
    if (!current_)
        return false;
    try {
        return PasswordMatches(current_->Diverse, password) || IsMasterPassword(password);
    } catch (const std::exception& e) {
        zv::sys::Dialogs::current().message(QString::fromUtf8(e.what()));
        return false;
    }
}

// The user is looked up again and the password checked before anything is granted. The grant
// carries the user record, whether the master password was used, and whether USELAB and USEMHV are
// set to J.
bool TfrmLogin1::ApplyLogin()
{
    const QString password = ePassword->text();
    // The record of the code on the screen, read now: never one a previous
    // lookup left behind.
    if (!CheckUser(eUser->text()) || !CheckPassword(password))
        return false;
    try {
        const bool master = IsMasterPassword(password);
        const TLoginGrant grant{current_->Kode, current_->Tekst, current_->Diverse, master,
                                users_.Setting(QStringLiteral("USELAB"), {}) == QLatin1String("J"),
                                users_.Setting(QStringLiteral("USEMHV"), {}) == QLatin1String("J")};
        ApplyLoginGrant(sec_, grant);
    } catch (const std::exception& e) {
        zv::sys::Dialogs::current().message(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}
