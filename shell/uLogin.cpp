/*
 * Builds the login dialog and the helper that forces line edits to upper case. The constructor
 * lays out the widgets and wires them, then FormCreate fills in the icon, title and version, fixes
 * the size and centers the dialog. Each text change runs eUserChange, which enables OK through the
 * virtual checks. OK runs bOkClick, which calls ApplyLogin, records the login and shows the parent
 * window. Cancel, Escape and the window's close button all go through btnCancelClick and
 * closeEvent, which use loginDone_ and cancelMark_ to decide whether the program ends, the dialog
 * closes or nothing happens.
 */
#include "uLogin.h"

#include "core/uGlobals.h"

#include "sys/ApplicationTitle.h"
#include "sys/Halt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

const char* const TfrmLogin::kWebAddress = "www.vorlix.no";
const char* const TfrmLogin::kMailAddress = "support@vorlix.no";

void MakeUpperCase(QLineEdit* edit)
{
    // textEdited fires only for user edits and not for setText, so the setText below does not
    // trigger this handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        // Returning here skips a needless setText when the text is already upper case.
        if (upper == text)
            return;
        // setText moves the cursor to the end, so the position is saved and restored. Typing "b"
        // in the middle of "AC" gives "ABC" with the cursor still after the B.
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
}

namespace {

QLabel* linkLabel(const QString& href, const QString& text, QWidget* parent)
{
    // Only the visible text is HTML-escaped; the href goes into the attribute as given.
    auto* label = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(href, text.toHtmlEscaped()), parent);
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(true);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    return label;
}

} // namespace

TfrmLogin::TfrmLogin(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Logg inn"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 12);
    outer->setSpacing(10);

    auto* top = new QHBoxLayout;
    imgLogin = new QLabel(this);
    imgLogin->setObjectName(QStringLiteral("imgLogin"));
    imgLogin->setFixedSize(48, 48);
    top->addWidget(imgLogin);
    auto* titles = new QVBoxLayout;
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = lblTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    Version = new QLabel(this);
    Version->setObjectName(QStringLiteral("Version"));
    titles->addWidget(lblTitle);
    titles->addWidget(Version);
    top->addLayout(titles, 1);
    outer->addLayout(top);

    grid_ = new QGridLayout;
    grid_->setHorizontalSpacing(8);
    lblBruker = new QLabel(QStringLiteral("&Bruker:"), this);
    // Starts as "XXX" and is limited to three characters. Because this text is set before the
    // textChanged connection is made, OK stays disabled until either field is edited.
    eUser = new QLineEdit(QStringLiteral("XXX"), this);
    eUser->setObjectName(QStringLiteral("eUser"));
    eUser->setMaxLength(3);
    eUser->setFixedWidth(100);
    MakeUpperCase(eUser);
    lblBruker->setBuddy(eUser);
    lblPassord = new QLabel(QStringLiteral("&Passord:"), this);
    ePassword = new QLineEdit(this);
    ePassword->setObjectName(QStringLiteral("ePassword"));
    ePassword->setEchoMode(QLineEdit::Password);
    ePassword->setMaxLength(30);
    ePassword->setFixedWidth(100);
    MakeUpperCase(ePassword);
    lblPassord->setBuddy(ePassword);
    grid_->addWidget(lblBruker, 0, 0);
    grid_->addWidget(eUser, 0, 1);
    grid_->addWidget(lblPassord, 1, 0);
    grid_->addWidget(ePassword, 1, 1);
    grid_->setColumnStretch(2, 1);
    outer->addLayout(grid_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    bOk = new QPushButton(QStringLiteral("OK"), this);
    bOk->setObjectName(QStringLiteral("bOk"));
    bOk->setDefault(true);
    bOk->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    buttons->addWidget(bOk);
    buttons->addWidget(btnCancel);
    outer->addLayout(buttons);

    auto* links = new QHBoxLayout;
    lblWeb = linkLabel(QStringLiteral("https://") + QLatin1String(kWebAddress), QLatin1String(kWebAddress), this);
    lblMail = linkLabel(QStringLiteral("mailto:") + QLatin1String(kMailAddress), QLatin1String(kMailAddress), this);
    links->addWidget(lblWeb);
    links->addStretch();
    links->addWidget(lblMail);
    outer->addLayout(links);

    setTabOrder(eUser, ePassword);
    setTabOrder(ePassword, bOk);
    setTabOrder(bOk, btnCancel);
    // The link labels are left out of keyboard focus, so Tab moves only between the edits and the
    // buttons.
    for (QLabel* l : {lblWeb, lblMail})
        l->setFocusPolicy(Qt::NoFocus);

    // Both fields feed the same handler, so OK is re-evaluated whenever either one changes.
    connect(eUser, &QLineEdit::textChanged, this, &TfrmLogin::eUserChange);
    connect(ePassword, &QLineEdit::textChanged, this, &TfrmLogin::eUserChange);
    connect(bOk, &QPushButton::clicked, this, &TfrmLogin::bOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmLogin::btnCancelClick);

    FormCreate();
}

void TfrmLogin::FormCreate()
{
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        imgLogin->setPixmap(icon.pixmap(48, 48));
    lblTitle->setText(zv::sys::applicationTitle());
    Version->setText(GetExeVersion());
    cancelMark_ = false;
    // adjustSize comes first so that sizeHint and rect reflect the finished layout. The dialog is
    // then fixed at least 340 pixels wide and centered on the primary screen's available area.
    adjustSize();
    setFixedSize(qMax(sizeHint().width(), 340), sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TfrmLogin::ApplyLogin()
{
    // The base class applies nothing and reports success; subclasses override this and the two
    // checks below.
    return true;
}

bool TfrmLogin::CheckUser(const QString&)
{
    return true;
}

bool TfrmLogin::CheckPassword(const QString&)
{
    return true;
}

void TfrmLogin::eUserChange()
{
    const bool userValid = CheckUser(eUser->text());
    // OK is enabled only when both checks pass. The password check is skipped once the user check
    // fails.
    bOk->setEnabled(userValid && CheckPassword(ePassword->text()));
}

void TfrmLogin::bOkClick()
{
    // This guard matters because callers can invoke the handler directly as well as through the
    // button.
    if (!bOk->isEnabled())
        return;
    if (!ApplyLogin()) {
        // After a failed login OK stays disabled until the next edit runs eUserChange again.
        bOk->setEnabled(false);
        return;
    }
    // loginDone_ is set before accept so that any close or cancel from now on only closes the
    // dialog. The password is cleared so it is not kept for the next time the dialog is shown.
    loginDone_ = true;
    ePassword->clear();
    accept();
    // The signal is emitted after the dialog has closed, then the parent window is made visible.
    emit LoginApplied();
    if (QWidget* main = parentWidget())
        main->setVisible(true);
}

void TfrmLogin::btnCancelClick()
{
    if (loginDone_) {
        // Calls QDialog::reject explicitly, because this class's own reject would route straight
        // back here.
        QDialog::reject();
        return;
    }
    // The mark is set before halting so that closeEvent lets the close go through.
    cancelMark_ = true;
    zv::sys::halt(0);
}

// Qt sends the Escape key here, so Escape follows the same rules as the Cancel button.
void TfrmLogin::reject()
{
    btnCancelClick();
}

void TfrmLogin::closeEvent(QCloseEvent* event)
{
    // At the first login the dialog only goes by OK or Cancel.
    if (loginDone_ || cancelMark_)
        QDialog::closeEvent(event);
    else
        event->ignore();
}
