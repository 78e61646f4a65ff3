/*
 * Tests the login dialog TfrmLogin1 over a fake user directory, then over TCodeTableUsers reading
 * the code table from an in-memory table, a plain DBF file and an indexed xbase table. FakeUsers
 * serves records by code and shared settings, counts lookups and can throw as if the table were
 * unreadable. A TSecClass receives the logged-in user. Most tests set the edits' text directly,
 * which the dialog reacts to by re-checking whether OK may be enabled. They call its handlers
 * (FormActivate, bOkClick, btnCancelClick, eUserExit) directly. FormActivate comes first in most
 * tests, as when the dialog appears.
 */
#include "shell/zvlogin.h"

#include "core/uSecClass.h"
#include "db/MemDataSet.h"
#include "db/TableDataSet.h"
#include "db/tests/TestTables.h"
#include "sys/Halt.h"
#include "sys/testing/TestDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class FakeUsers : public TUserDirectory {
public:
    FakeUsers()
    {
        // Each record holds the code padded to six, the display name and Diverse. Diverse starts
        // with the six-letter password, followed by the characters the granted rights are built
        // from. The SYS record holds only a password.
        users[QStringLiteral("ANN")] = {QStringLiteral("ANN   "), QStringLiteral("Anne Berg"),
                                        QStringLiteral("HEMMEL555555555555")};
        users[QStringLiteral("BOB")] = {QStringLiteral("BOB   "), QStringLiteral("Bob Dahl"),
                                        QStringLiteral("PASSOR333333333333")};
        users[QStringLiteral("SYS")] = {QStringLiteral("SYS   "), QStringLiteral("Systemansvarlig"),
                                        QStringLiteral("SYS123")};
    }

    // Counts every call, failing ones included, before throwing. The map is keyed by the unpadded
    // code.
    std::optional<TUserRecord> FindUser(const QString& userCode) const override
    {
        ++lookups;
        if (failing)
            throw std::runtime_error("Kan ikke lese NMK50");
        const auto it = users.find(userCode);
        return it == users.end() ? std::nullopt : std::optional(*it);
    }
    QString Setting(const QString& kode, const QString& defaultValue) const override
    {
        // A missing or blank setting gives the default, as the code-table directory does for its
        // "*" rows.
        const QString value = settings.value(kode).trimmed();
        return value.isEmpty() ? defaultValue : value;
    }

    QMap<QString, TUserRecord> users;
    QMap<QString, QString> settings;
    bool failing = false;
    // Mutable because FindUser is const and still has to count.
    mutable int lookups = 0;
};

class LoginTest : public ::testing::Test {
protected:
    void SetUp() override { login = std::make_unique<TfrmLogin1>(users, sec); }

    void type(const QString& user, const QString& password)
    {
        login->eUser->setText(user);
        login->ePassword->setText(password);
    }

    FakeUsers users;
    TSecClass sec;
    std::unique_ptr<TfrmLogin1> login;
};

struct OkCase {
    const char* name;
    const char* user;
    const char* password;
    const char* master;  // the office's master password setting; nullptr: not set
    bool okEnabled;
    const char* shownName;
};

// One dialog serves every row. Settings are cleared and FormActivate is called again before each
// row. The label shows the record's name even when OK stays disabled, and shows the invalid-user
// text for unknown codes.
TEST_F(LoginTest, OkIsEnabledOnlyForAValidCodeWithItsOwnOrTheOfficesMasterPassword)
{
    const OkCase cases[] = {
        {"own password", "ANN", "HEMMEL", nullptr, true, "Anne Berg"},
        {"own password with blanks", "ANN", " HEMMEL ", nullptr, true, "Anne Berg"},
        {"password of another user", "ANN", "PASSOR", nullptr, false, "Anne Berg"},
        {"unknown code", "XYZ", "HEMMEL", nullptr, false, "Ugyldig brukernavn"},
        {"master password without a valid code", "XYZ", "NYTT12", "NYTT12", false, "Ugyldig brukernavn"},
        {"master password with a valid code", "BOB", "NYTT12", "NYTT12", true, "Bob Dahl"},
        {"master password in small letters", "BOB", "nytt12", "NYTT12", true, "Bob Dahl"},
        {"the old built-in word where the office has its own", "ANN", "TRUVEK", "NYTT12", false, "Anne Berg"},
        {"the old built-in word with no master set", "ANN", "TRUVEK", nullptr, false, "Anne Berg"},
        {"the old built-in word with a blank master", "ANN", "TRUVEK", "", false, "Anne Berg"},
        {"a blank password with a blank master", "ANN", " ", "", false, "Anne Berg"},
        {"own password with a blank master", "ANN", "HEMMEL", "", true, "Anne Berg"},
        {"empty password", "ANN", "", nullptr, false, "Anne Berg"},
        {"the placeholder", "ANN", "ZQZQZQ", nullptr, false, "Anne Berg"},
        {"record holding only a password", "SYS", "SYS123", nullptr, true, "Systemansvarlig"},
        {"the placeholder code", "XXX", "TRUVEK", nullptr, false, "Ugyldig brukernavn"},
    };
    for (const auto& c : cases) {
        users.settings.clear();
        if (c.master)
            users.settings[QStringLiteral("MASTER")] = QLatin1String(c.master);
        login->FormActivate();
        type(QLatin1String(c.user), QLatin1String(c.password));
        EXPECT_EQ(login->bOk->isEnabled(), c.okEnabled) << c.name;
        EXPECT_EQ(login->lblUser->text(), QString::fromUtf8(c.shownName)) << c.name;
    }
}

// After each change of code the password is checked only against the current code's record. Bob's
// password never opens a code that is unknown or belongs to someone else.
TEST_F(LoginTest, APasswordIsNeverCheckedAgainstTheRecordOfAnEarlierCode)
{
    login->FormActivate();
    type(QStringLiteral("BOB"), QStringLiteral("HEMMEL"));
    EXPECT_FALSE(login->bOk->isEnabled());
    login->eUser->setText(QStringLiteral("XYZ"));        // no such user
    login->ePassword->setText(QStringLiteral("PASSOR"));  // Bob's password
    EXPECT_FALSE(login->bOk->isEnabled());
    login->eUser->setText(QStringLiteral("ANN"));
    EXPECT_FALSE(login->bOk->isEnabled());
}

// The record is changed after OK was enabled, so the password no longer fits. The click must look
// the user up again, which the lookup count shows. It must then disable OK and leave the dialog
// unaccepted and nobody logged in.
TEST_F(LoginTest, OkLooksTheUserUpAgainAndRefusesWhenTheRecordNoLongerFits)
{
    login->FormActivate();
    type(QStringLiteral("ANN"), QStringLiteral("HEMMEL"));
    ASSERT_TRUE(login->bOk->isEnabled());
    users.users[QStringLiteral("ANN")].Diverse = QStringLiteral("ANNET 555555555555");  // changed meanwhile
    const int before = users.lookups;
    login->bOkClick();
    EXPECT_GT(users.lookups, before);
    EXPECT_FALSE(login->bOk->isEnabled());
    EXPECT_NE(login->result(), QDialog::Accepted);
    EXPECT_FALSE(sec.LoggedIn());
    EXPECT_FALSE(login->LoginDone());
}

struct GrantCase {
    const char* name;
    const char* user;
    const char* password;
    const char* useLab;
    const char* useMhv;
    const char* expectedCode;
    const char* expectedName;
    std::array<uint8_t, kKindCount> rights;
};

// A fresh user and dialog per row, with MASTER, USELAB and USEMHV set. In the "parts off" row, "N"
// and a blank value both switch a part off, and its position in the rights is zero. With the
// master password, every kind gets 0x3F except the kinds switched off.
TEST_F(LoginTest, OkFillsTheCurrentUserFromTheRecordOfTheTypedCode)
{
    const GrantCase cases[] = {
        {"own digits", "ANN", "HEMMEL", "J", "J", "ANN", "Anne Berg",
         {0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03}},
        {"parts off", "BOB", "PASSOR", "N", "", "BOB", "Bob Dahl",
         {0x01, 0x01, 0x01, 0x00, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00}},
        {"master password", "BOB", "NYTT12", "J", "N", "BOB", "Bob Dahl",
         {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x00}},
        {"password only", "SYS", "SYS123", "J", "J", "SYS", "Systemansvarlig",
         {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F}},
    };
    for (const auto& c : cases) {
        TSecClass user;
        TfrmLogin1 dialog(users, user);
        QSignalSpy applied(&dialog, &TfrmLogin::LoginApplied);
        users.settings[QStringLiteral("MASTER")] = QStringLiteral("NYTT12");
        users.settings[QStringLiteral("USELAB")] = QLatin1String(c.useLab);
        users.settings[QStringLiteral("USEMHV")] = QLatin1String(c.useMhv);
        dialog.FormActivate();
        dialog.eUser->setText(QLatin1String(c.user));
        dialog.ePassword->setText(QLatin1String(c.password));
        dialog.bOkClick();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.name;
        // The signal fires once per accepted login. The password edit is emptied afterwards.
        EXPECT_EQ(applied.count(), 1) << c.name;
        EXPECT_EQ(user.UserCode, QLatin1String(c.expectedCode)) << c.name;
        EXPECT_EQ(user.UserName, QLatin1String(c.expectedName)) << c.name;
        EXPECT_EQ(user.Rights, c.rights) << c.name;
        EXPECT_TRUE(dialog.ePassword->text().isEmpty()) << c.name;
    }
}

// Showing the dialog runs its own start-up path, which puts the placeholder code and password in
// place and disables OK until they are replaced.
TEST_F(LoginTest, TheDialogComesUpWithThePlaceholdersAndOkDisabled)
{
    login->show();
    EXPECT_EQ(login->windowTitle(), QStringLiteral("Pålogging"));
    EXPECT_EQ(login->eUser->text(), QStringLiteral("XXX"));
    EXPECT_EQ(login->ePassword->text(), QStringLiteral("ZQZQZQ"));
    EXPECT_EQ(login->ePassword->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(login->bOk->isEnabled());
    EXPECT_TRUE(login->bOk->isDefault());
    EXPECT_EQ(login->bOk->text(), QStringLiteral("OK"));
    EXPECT_EQ(login->btnCancel->text(), QStringLiteral("Avbryt"));
    EXPECT_EQ(login->property("helpContext").toInt(), 1010);
    login->hide();
}

// Real key presses, because upper-casing happens as keys are typed. A setText call would bypass
// it.
TEST_F(LoginTest, TypedTextBecomesUpperCase)
{
    login->show();
    login->eUser->clear();
    QTest::keyClicks(login->eUser, QStringLiteral("ann"));
    login->ePassword->clear();
    QTest::keyClicks(login->ePassword, QStringLiteral("hemmel"));
    EXPECT_EQ(login->eUser->text(), QStringLiteral("ANN"));
    EXPECT_TRUE(login->bOk->isEnabled());
    login->hide();
}

TEST_F(LoginTest, NoLabelEverShowsThePassword)
{
    login->FormActivate();
    type(QStringLiteral("ANN"), QStringLiteral("HEMMEL"));
    // Leaving the code edit updates the labels. None of them may hold the password in any letter
    // case, and the edit itself shows it masked.
    login->eUserExit();
    for (QLabel* label : login->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("HEMMEL"), Qt::CaseInsensitive))
            << label->objectName().toStdString();
    EXPECT_NE(login->ePassword->displayText(), QStringLiteral("HEMMEL"));
}

TEST_F(LoginTest, ATableThatCannotBeReadIsReportedAndKeepsOkDisabled)
{
    // Catches message boxes as text. Setting the code alone triggers a lookup, and the thrown
    // error's text is what the user sees.
    zv::sys::TestDialogs dialogs;
    users.failing = true;
    login->eUser->setText(QStringLiteral("ANN"));
    EXPECT_FALSE(login->bOk->isEnabled());
    ASSERT_FALSE(dialogs.texts().isEmpty());
    EXPECT_EQ(dialogs.texts().first(), QStringLiteral("Kan ikke lese NMK50"));
}

// Before any login, closing is refused, and Cancel throws Halted and sets the cancel mark.
TEST_F(LoginTest, CancelAtTheFirstLoginEndsTheProgram)
{
    zv::sys::HaltTrap trap;
    EXPECT_FALSE(login->close());  // closing the window is refused
    EXPECT_THROW(login->btnCancelClick(), zv::sys::Halted);
    EXPECT_TRUE(trap.halted());
    EXPECT_TRUE(login->CancelMark());
}

TEST_F(LoginTest, CancelDuringWorkOnlyClosesTheDialog)
{
    login->FormActivate();
    type(QStringLiteral("ANN"), QStringLiteral("HEMMEL"));
    login->bOkClick();
    ASSERT_TRUE(login->LoginDone());
    // The state after a successful login, compared after a second, cancelled login. BOB's typed
    // record must not reach sec without OK.
    const TSecClass before = sec;

    zv::sys::HaltTrap trap;
    login->open();
    type(QStringLiteral("BOB"), QStringLiteral("PASSOR"));
    login->btnCancelClick();
    EXPECT_FALSE(trap.halted());
    EXPECT_EQ(login->result(), QDialog::Rejected);
    EXPECT_FALSE(login->isVisible());
    EXPECT_EQ(sec.UserCode, before.UserCode);
    EXPECT_EQ(sec.Rights, before.Rights);

    login->open();
    // Once a login has been done, closing the window is allowed and does not halt.
    EXPECT_TRUE(login->close());
    EXPECT_FALSE(trap.halted());
}

TEST_F(LoginTest, TabGoesFromCodeToPasswordToOkToCancel)
{
    login->show();
    login->activateWindow();
    QApplication::processEvents();
    // Some platforms, for example offscreen ones, never activate windows, and without that focus
    // cannot be followed.
    if (QApplication::activeWindow() != login.get())
        GTEST_SKIP() << "the platform gives no window activation";
    type(QStringLiteral("ANN"), QStringLiteral("HEMMEL"));
    login->eUser->setFocus();
    // The order wraps from Cancel back to the code edit.
    QWidget* expected[] = {login->ePassword, login->bOk, login->btnCancel, login->eUser};
    for (QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    login->hide();
}

// The code table as the lookup module holds it.
std::unique_ptr<zv::db::MemDataSet> codeTable()
{
    using zv::db::FieldType;
    auto ds = std::make_unique<zv::db::MemDataSet>();
    ds->addField(QStringLiteral("T"), FieldType::String, 1);
    ds->addField(QStringLiteral("KODE"), FieldType::String, 6);
    ds->addField(QStringLiteral("TEKST"), FieldType::String, 30);
    ds->addField(QStringLiteral("DIVERSE"), FieldType::String, 60);
    ds->open();
    // Codes are stored padded to six. Only kind "I" rows are users, so the "A" row with code ANN
    // must be skipped. Kind "*" rows are settings whose value sits in TEKST, and USEMHV is blank.
    const char* rows[][4] = {
        {"A", "ANN   ", "Ikke en bruker", "FEIL  999999999999"},
        {"I", "ANN   ", "Anne Berg", "HEMMEL555555555555"},
        {"I", "BO    ", "Bo Li", "PW"},
        {"*", "USELAB", "J", ""},
        {"*", "USEMHV", "   ", ""},
        {"*", "MASTER", "NYTT12", ""},
    };
    for (const auto& r : rows) {
        ds->append();
        ds->field(QStringLiteral("T")).setValue(QLatin1String(r[0]));
        ds->field(QStringLiteral("KODE")).setValue(QLatin1String(r[1]));
        ds->field(QStringLiteral("TEKST")).setValue(QLatin1String(r[2]));
        ds->field(QStringLiteral("DIVERSE")).setValue(QLatin1String(r[3]));
        ds->post();
    }
    // Leaves the table on its first row, so a test can check that lookups do not move it.
    ds->first();
    return ds;
}

struct DirectoryCase {
    const char* code;
    bool found;
    const char* tekst;
};

// A short code matches its padded form ("BO" finds "BO    "). An empty code, an unknown code or a
// setting's code finds nothing, and the table's bookmark is unchanged afterwards.
TEST(TCodeTableUsers, FindsUserRecordsOfKindIWithoutMovingTheTable)
{
    auto codes = codeTable();
    const zv::db::Bookmark start = codes->bookmark();
    TCodeTableUsers users(*codes);
    const DirectoryCase cases[] = {
        {"ANN", true, "Anne Berg"}, {"BO", true, "Bo Li"}, {"XYZ", false, ""}, {"", false, ""},
        {"USELAB", false, ""},  // a setting is no user
    };
    for (const auto& c : cases) {
        const auto user = users.FindUser(QLatin1String(c.code));
        EXPECT_EQ(user.has_value(), c.found) << c.code;
        if (user) {
            EXPECT_EQ(user->Tekst, QLatin1String(c.tekst)) << c.code;
        }
    }
    EXPECT_EQ(users.FindUser(QStringLiteral("ANN"))->Diverse, QStringLiteral("HEMMEL555555555555"));
    EXPECT_EQ(codes->bookmark(), start);
}

TEST(TCodeTableUsers, ReadsSharedSettingsWithTheirDefaults)
{
    auto codes = codeTable();
    TCodeTableUsers users(*codes);
    EXPECT_EQ(users.Setting(QStringLiteral("USELAB"), {}), QStringLiteral("J"));
    // A blank or missing setting falls back to the default. A present one is returned trimmed.
    EXPECT_EQ(users.Setting(QStringLiteral("USEMHV"), QStringLiteral("N")), QStringLiteral("N"));  // blank
    EXPECT_EQ(users.Setting(QStringLiteral("GRENSE"), QStringLiteral("N")), QStringLiteral("N"));  // missing
    EXPECT_EQ(users.Setting(QStringLiteral("MASTER"), QStringLiteral("TRUVEK")), QStringLiteral("NYTT12"));
}

TEST(TCodeTableUsers, TheLoginWorksOnTheCodeTable)
{
    auto codes = codeTable();
    TCodeTableUsers users(*codes);
    TSecClass sec;
    TfrmLogin1 login(users, sec);
    login.FormActivate();
    login.eUser->setText(QStringLiteral("ANN"));
    login.ePassword->setText(QStringLiteral("TRUVEK"));
    // MASTER is set in the table, so the old built-in word is refused. akMhv ends at zero because
    // USEMHV is blank.
    EXPECT_FALSE(login.bOk->isEnabled());  // the office has its own master password
    login.ePassword->setText(QStringLiteral("HEMMEL"));
    ASSERT_TRUE(login.bOk->isEnabled());
    login.bOkClick();
    EXPECT_EQ(sec.UserName, QStringLiteral("Anne Berg"));
    EXPECT_EQ(sec.GetRights(akLab), 0x03);
    EXPECT_EQ(sec.GetRights(akMhv), 0x00);
}

} // namespace

namespace {

// The same login over a real DBF file. Codes are written unpadded and the file pads them to the
// field width.
TEST(TCodeTableUsers, ReadsTheUserRecordsOfTheCodeTableFile)
{
    using zv::db::testtables::PlainField;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<PlainField> fields = {
        {"T", 'C', 1}, {"KODE", 'C', 6}, {"TEKST", 'C', 30}, {"DIVERSE", 'C', 60}};
    const std::vector<std::vector<std::string>> rows = {
        {"*", "USELAB", "J", ""},
        {"I", "ANN", "Anne Berg", "HEMMEL555555555555"},
        {"I", "BOB", "Bob Dahl", "PASSOR"},
    };
    zv::db::testtables::writePlainDbf(dir.filePath(QStringLiteral("NMK50.DBF")).toStdString(), fields,
                                      uint32_t(rows.size()),
                                      [&](uint32_t recno, std::vector<std::string>& values) { values = rows[recno - 1]; });
    zv::db::TableDataSet codes;
    codes.setDatabaseName(dir.path());
    codes.setTableName(QStringLiteral("NMK50"));
    codes.open();
    TCodeTableUsers users(codes);

    TSecClass sec;
    TfrmLogin1 login(users, sec);
    login.FormActivate();
    login.eUser->setText(QStringLiteral("ANN"));
    login.ePassword->setText(QStringLiteral("HEMMEL"));
    EXPECT_EQ(login.lblUser->text(), QStringLiteral("Anne Berg"));
    ASSERT_TRUE(login.bOk->isEnabled());
    login.bOkClick();
    EXPECT_EQ(sec.UserCode, QStringLiteral("ANN"));
    EXPECT_EQ(sec.UserName, QStringLiteral("Anne Berg"));
    EXPECT_EQ(sec.GetRights(akArkiv), 0x03);
    EXPECT_EQ(sec.GetRights(akLab), 0x03);
    EXPECT_EQ(sec.GetRights(akMhv), 0x00);

    TSecClass bob;
    TfrmLogin1 second(users, bob);
    second.FormActivate();
    second.eUser->setText(QStringLiteral("BOB"));
    second.ePassword->setText(QStringLiteral("PASSOR"));
    second.bOkClick();
    // No USEMHV row exists here, so akMhv is off for ANN, while BOB's password-only record gets
    // 0x3F.
    EXPECT_EQ(bob.GetRights(akTabell), 0x3F);  // a record holding only the password
}

} // namespace

#include "xbase/CodePage.h"
#include "xbase/Cursor.h"
#include "xbase/Table.h"

namespace {

// The code table as the data folder holds it, with its tag on T+KODE: the
// login seeks its records and leaves the table where it stood.
TEST(TCodeTableUsers, SeeksOnTheCodeTablesTagAndLeavesTheTableAsItStood)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("NMK50.DBF")).toStdString();
    // DIVERSE is 30 wide in this file, not 60 as in the other tables.
    xb::Table::create(path, xb::Table::parseFieldDefinitions("T,C,1,0,KODE,C,6,0,TEKST,C,30,0,DIVERSE,C,30,0"));
    {
        // Opened exclusively inside a block, so the cursor closes before the data set opens the
        // same file.
        auto cursor = xb::Cursor::open(path, xb::OpenMode::Exclusive);
        xb::Table& t = cursor->table();
        auto add = [&](const char* kind, const std::string& kode, const std::string& tekst, const char* diverse) {
            xb::Record rec = t.blank();
            t.setValue(rec, 0, xb::Value::chars(kind));
            // Codes and names are stored as CP850, so the "Ø" and "Å" rows only come back right
            // with the OEM translation set on the data set.
            t.setValue(rec, 1, xb::Value::chars(xb::fromUtf8(kode, xb::CodePage::Cp850)));
            t.setValue(rec, 2, xb::Value::chars(xb::fromUtf8(tekst, xb::CodePage::Cp850)));
            t.setValue(rec, 3, xb::Value::chars(diverse));
            cursor->append(rec);
        };
        add("A", "ANN", "Ikke en bruker", "FEIL");
        // Three hundred filler rows of another kind put the user records far from the table's
        // start.
        for (int i = 0; i < 300; ++i)
            add("B", std::to_string(i), "Bransje " + std::to_string(i), "");
        add("I", "ANN", "Anne Berg", "HEMMEL555555555555");
        add("I", "ØYV", "Øyvind Ås", "PASSOR");
        add("*", "MASTER", "NYTT12", "");
        xb::TagDefinition tag;
        tag.name = "NMK50";
        tag.keyExpression = "T+KODE";
        // The key is kind followed by code, so a user is found under "I" plus the padded code.
        cursor->createTag(tag);
    }
    zv::db::TableDataSet codes;
    codes.setDatabaseName(dir.path());
    codes.setTableName(QStringLiteral("NMK50"));
    codes.setOemTranslate(true);
    codes.open();
    // Puts the table on a filler row. After all lookups it must still stand there, with no index
    // left selected.
    codes.gotoBookmark(150);
    TCodeTableUsers users(codes);
    const struct {
        const char* code;
        const char* name;
    } cases[] = {{"ANN", "Anne Berg"}, {"ØYV", "Øyvind Ås"}, {"AN", nullptr}, {"ZZZ", nullptr}};
    for (const auto& c : cases) {
        const auto user = users.FindUser(QString::fromUtf8(c.code));
        ASSERT_EQ(user.has_value(), c.name != nullptr) << c.code;
        if (user) {
            // Trimmed because the name field is padded to its width.
            EXPECT_EQ(user->Tekst.trimmed(), QString::fromUtf8(c.name)) << c.code;
        }
    }
    EXPECT_EQ(users.Setting(QStringLiteral("MASTER"), QStringLiteral("TRUVEK")), QStringLiteral("NYTT12"));
    EXPECT_EQ(codes.bookmark(), 150u);
    EXPECT_EQ(codes.indexName(), QString());
}

} // namespace
