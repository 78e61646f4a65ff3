// A long working day in the addressee register, as users work it: new
// addressees, a delete the register refuses, the laboratory page with its
// discount typed and changed, and every record window closed with "Lukk".
// Run under the sanitizers (scripts/sanitize) it shows that no window or
// table is used after it has gone; here it checks what the session stored.
#include "DemoProgram.h"

#include "registers/zvBrowseAdrMain.h"
#include "registers/zvEditAdrMain.h"

#include <QCheckBox>
#include <QTabWidget>

namespace {

using zv::test::StoredRecord;

class LongSession : public zv::test::DemoProgram {
protected:
    // The record window's "Lukk", as its menu item and tool button give it.
    static void closeWithLukk(TfrmEdit* form)
    {
        QPointer<TfrmEdit> guard(form);
        auto* lukk = form->findChild<QAction*>(QStringLiteral("bClose"));
        ASSERT_NE(lukk, nullptr);
        lukk->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_TRUE(!guard || !guard->isVisible());
    }

    // The page "Faste laboratoriedata" of the window, shown.
    static QWidget* labPage(TfrmAdrEditMain* form)
    {
        auto* pages = form->findChild<QTabWidget*>(QStringLiteral("pcMain"));
        QWidget* page = form->findChild<QWidget*>(QStringLiteral("tsLab"));
        if (!pages || !page || !pages->isTabVisible(pages->indexOf(page))) return nullptr;
        zv::test::ClickTab(pages, QStringLiteral("Faste laboratoriedata"));
        return pages->currentWidget() == page ? page : nullptr;
    }
};

TEST_F(LongSession, NewAddresseesRefusedDeletesLabDataAndDiscountsEndWithEveryWindowClosed)
{
    logIn();
    click("acAdr");
    auto* list = shownList<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    const int rounds = 4;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const QString rekv = QStringLiteral("SE06%1").arg(round, 2, 10, QLatin1Char('0'));

        // A new laboratory customer with a discount.
        dialogs->clear();
        auto* form = openRecordWindow<TfrmAdrEditMain>(list, true);
        ASSERT_NE(form, nullptr);
        typeInto(form, "dbeKode", rekv);
        typeInto(form, "dbeNavn", QStringLiteral("Kafé Økt %1").arg(round));
        auto* labCustomer = form->findChild<QCheckBox*>(QStringLiteral("cbLabKunde"));
        ASSERT_NE(labCustomer, nullptr);
        QTest::mouseClick(labCustomer, Qt::LeftButton, {}, QPoint(4, labCustomer->height() / 2));
        ASSERT_TRUE(labCustomer->isChecked());
        ASSERT_NE(labPage(form), nullptr);
        typeInto(form, "edRabatt", QStringLiteral("1%1").arg(round));
        ASSERT_TRUE(save(form)) << shownTexts().toStdString();
        closeWithLukk(form);

        // The same addressee again: the discount changed and saved, the
        // window closed with "Lukk" from the laboratory page.
        goTo(list, "REKV", rekv);
        form = openRecordWindow<TfrmAdrEditMain>(list, false);
        ASSERT_NE(form, nullptr);
        ASSERT_NE(labPage(form), nullptr);
        typeInto(form, "edRabatt", QStringLiteral("2%1").arg(round));
        ASSERT_TRUE(save(form)) << shownTexts().toStdString();
        closeWithLukk(form);

        // A delete the register refuses: others are attached to it.
        dialogs->clear();
        goTo(list, "REKV", QStringLiteral("SE0501"));
        form = openRecordWindow<TfrmAdrEditMain>(list, false);
        ASSERT_NE(form, nullptr);
        deleteRecord(form);
        EXPECT_TRUE(shownTexts().contains(QStringLiteral("refererer til data i NMKADR.DBF"))) << shownTexts().toStdString();
        closeWithLukk(form);
    }
    // What the day left: every new addressee with its last discount, the
    // refused one still there.
    for (int round = 0; round < rounds; ++round) {
        const StoredRecord r = storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"),
                                           QStringLiteral("SE06%1").arg(round, 2, 10, QLatin1Char('0')));
        EXPECT_TRUE(r.value(QStringLiteral("DIVDATA")).contains(QStringLiteral("2%1").arg(round)))
            << r.value(QStringLiteral("DIVDATA")).toStdString();
    }
    EXPECT_EQ(storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), QStringLiteral("SE0501")).value("REKV"),
              QStringLiteral("SE0501"));
    // The list is closed last, as the day ends.
    list->close();
}

} // namespace
