/*
 * Checks that ShowRecord opens the window registered under a name for the record with the given
 * code and returns once that window has closed. After the user's right for akSaksbeh is set to
 * rtChange, ShowRecord opens nothing and shows the access message instead. The registration is
 * removed at the end.
 */
#include "framework/RecordWindowRegistry.h"
#include "framework/uFrmEdit.h"

#include "core/tests/LookupFixture.h"
#include "sys/testing/TestDialogs.h"

#include <QTimer>

using zv::lookuptest::LookupTest;
using zv::sys::TestDialogs;

namespace {

TEST_F(LookupTest, AFrameworkRecordWindowOpensOnTheRecordAndReturnsWhenClosed)
{
    appendRows("NMK50", {{{"T", "I"}, {"KODE", "ABC"}, {"TEKST", "Anne"}, {"TABID", "      1"}},
                         {{"T", "I"}, {"KODE", "XYZ"}, {"TEKST", "Xavier"}, {"TABID", "      2"}}});
    TdmLookup& l = openLookup();
    zv::db::TableDataSet users;
    users.setDatabaseName(dataDir);
    users.setTableName(QStringLiteral("NMK50"));
    users.setIndexName(QStringLiteral("NMK50"));
    users.open();
    InstallRecordWindows();
    QString shownOn;
    RegisterRecordWindow(QStringLiteral("TfrmEdtSaksbeh"), [&] {
        auto* form = new TfrmEdit(nullptr);
        form->Kind = akSaksbeh;
        form->setWindowTitle(QStringLiteral("Saksbehandler"));
        form->SetEditDataSet(&users);
        // The form records the KODE of its current record and closes itself on the first event
        // loop turn, so shownOn is set by the time ShowRecord returns.
        QTimer::singleShot(0, form, [form, &shownOn] {
            shownOn = form->EditTable()->field(QStringLiteral("KODE")).asString();
            form->close();
        });
        return std::make_unique<TEditFormWindow>(form);
    });
    ShowRecord(QStringLiteral("Saksbeh"), QStringLiteral("XYZ"), QStringLiteral("NMK50"));
    EXPECT_EQ(shownOn, QStringLiteral("XYZ"));
    user.Rights[size_t(akSaksbeh)] = rtChange;
    shownOn.clear();
    TestDialogs dialogs;
    ShowRecord(QStringLiteral("Saksbeh"), QStringLiteral("ABC"), QStringLiteral("NMK50"));
    EXPECT_EQ(shownOn, QString());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Du har ikke adgang til denne rutinen!")});
    // Registering an empty factory removes the window from the registry.
    RegisterRecordWindow(QStringLiteral("TfrmEdtSaksbeh"), {});
    (void)l;
}

} // namespace
