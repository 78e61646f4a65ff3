// "Kontooversikt" from the main window on a copy of the demo folder: the
// entries of a year and an account with their totals; new entries typed in
// the grid, left by Tab and Return, saved with "Lagre" and read back from
// NMKKONOVER; amounts kept as exact decimals; nothing stored under "<ALLE>".
#include "DemoProgram.h"

#include "registers/frmKontoOver.h"
#include "registers/zvdmKontoOver.h"

#include "core/Money.h"

#include <QComboBox>
#include <QTableView>

namespace {

using zv::test::StoredRecord;

class AccountOverview : public zv::test::DemoProgram {
protected:
    TfrmKontoOver* openOverview()
    {
        click("acKontover");
        TfrmKontoOver* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* k = qobject_cast<TfrmKontoOver*>(w); k && k->isVisible()) found = k;
        EXPECT_NE(found, nullptr);
        if (found) { EXPECT_TRUE(zv::test::Activate(found)); }
        return found;
    }

    static void chooseAccount(TfrmKontoOver* w, const QString& konto)
    {
        QComboBox* box = w->AccountBox();
        const int index = box->findText(konto);
        ASSERT_GE(index, 0) << konto.toStdString();
        box->setFocus();
        while (box->currentIndex() < index) QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > index) QTest::keyClick(box, Qt::Key_Up);
    }

    // Types into the cell of `field` in the grid's current row, leaving it
    // by `leaveBy`.
    static void typeCell(TfrmKontoOver* w, const char* field, const QString& text, Qt::Key leaveBy = Qt::Key_Tab)
    {
        typeCellOpen(w, field, text);
        QTest::keyClick(QApplication::focusWidget(), leaveBy);
    }

    static void save(TfrmKontoOver* w) { QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier); }

    // Types into the cell of `field` in the grid's current row and stays in
    // the cell (no Tab, no Return): the text is in the cell's editor only.
    static void typeCellOpen(TfrmKontoOver* w, const char* field, const QString& text)
    {
        QTableView* grid = w->Grid();
        const int column = w->Column(QString::fromLatin1(field));
        ASSERT_GE(column, 0) << field;
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(grid->currentIndex().row(), column));
        QTest::keyClick(grid, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, grid) << field;
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->selectAll();
        QTest::keyClicks(editor, text);
    }

    void trigger(TfrmKontoOver* w, const char* action)
    {
        w->findChild<QAction*>(QString::fromLatin1(action))->trigger();
        QCoreApplication::processEvents();
    }

    // The stored entries, each as its fields joined, for comparing the
    // table before and after.
    QStringList storedEntries() const
    {
        QStringList rows;
        for (const StoredRecord& r : stored(QStringLiteral("NMKKONOVER"))) {
            QStringList fields;
            for (auto it = r.cbegin(); it != r.cend(); ++it) fields << it.key() + QLatin1Char('=') + it.value();
            rows << fields.join(QLatin1Char('|'));
        }
        return rows;
    }

    // The sums of the stored entries of a year and account ("" for every one).
    std::pair<zv::Money, zv::Money> storedTotals(const QString& yy, const QString& konto) const
    {
        zv::Money in, out;
        for (const StoredRecord& r : stored(QStringLiteral("NMKKONOVER"))) {
            if (r.value("AAR") != yy || (!konto.isEmpty() && r.value("KONTO").trimmed() != konto)) continue;
            if (!r.value("INN").trimmed().isEmpty()) in += *zv::Money::Parse(r.value("INN").toStdString());
            if (!r.value("UT").trimmed().isEmpty()) out += *zv::Money::Parse(r.value("UT").toStdString());
        }
        return {in, out};
    }

    static QString Text(const zv::Money& m) { return QString::fromStdString(m.Text()); }
};

TEST_F(AccountOverview, ShowsTheEntriesOfTheYearAndAccountWithTheirTotals)
{
    logIn();
    TfrmKontoOver* w = openOverview();
    ASSERT_NE(w, nullptr);
    const QDate today = QDate::currentDate();
    QStringList years;
    for (int i = 0; i < w->YearBox()->count(); ++i) years << w->YearBox()->itemText(i);
    EXPECT_EQ(years.size(), 6);
    EXPECT_EQ(years.first(), QString::number(today.year() - 3));
    EXPECT_EQ(years.last(), QString::number(today.year() + 2));
    EXPECT_EQ(w->YearBox()->currentText(), QString::number(today.year()));
    EXPECT_EQ(w->AccountBox()->itemText(w->AccountBox()->count() - 1), QStringLiteral("<ALLE>"));
    const QString yy = today.toString(QStringLiteral("yy"));
    for (const QString& konto : {QStringLiteral("3000"), QStringLiteral("6500"), QStringLiteral("<ALLE>")}) {
        SCOPED_TRACE(konto.toStdString());
        chooseAccount(w, konto);
        const auto [in, out] = storedTotals(yy, konto == QLatin1String("<ALLE>") ? QString() : konto);
        EXPECT_EQ(w->TotalIn(), Text(in));
        EXPECT_EQ(w->TotalOut(), Text(out));
        EXPECT_EQ(w->Difference(), Text(in - out));
        EXPECT_FALSE(in.IsZero() && out.IsZero());
        // Every row shown is of the year, and of the account chosen.
        QAbstractItemModel* m = w->Grid()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            EXPECT_EQ(m->index(r, w->Column("AAR")).data().toString(), yy);
            if (konto != QLatin1String("<ALLE>")) { EXPECT_EQ(m->index(r, w->Column("KONTO")).data().toString().trimmed(), konto); }
        }
    }
    w->close();
}

TEST_F(AccountOverview, ANewEntryTypedInTheGridIsStoredAsTheTableKeepsAmounts)
{
    logIn();
    TfrmKontoOver* w = openOverview();
    ASSERT_NE(w, nullptr);
    chooseAccount(w, QStringLiteral("3010"));
    const QString yy = QDate::currentDate().toString(QStringLiteral("yy"));
    struct Case {
        const char* inn;
        const char* ut;
        Qt::Key leaveBy;
        const char* storedInn;
        const char* storedUt;
    } cases[] = {
        {"1500", "", Qt::Key_Tab, "1500,00", ""},
        {"12,5", "", Qt::Key_Return, "12,50", ""},
        {"", "7.25", Qt::Key_Tab, "", "7,25"},
        {"0,1", "0,2", Qt::Key_Return, "0,10", "0,20"},
    };
    int n = 0;
    int lastKey = 0;
    for (const StoredRecord& r : stored(QStringLiteral("NMKKONOVER"))) lastKey = std::max(lastKey, r.value("KONR").trimmed().toInt());
    for (const Case& c : cases) {
        const QString beskr = QStringLiteral("Gebyr nr. %1").arg(++n);
        SCOPED_TRACE(beskr.toStdString());
        const auto before = storedTotals(yy, QStringLiteral("3010"));
        w->findChild<QAction*>(QStringLiteral("DataSetInsert1"))->trigger();
        ASSERT_TRUE(w->Module()->tKonOver->editing());
        if (*c.inn) typeCell(w, "INN", QString::fromLatin1(c.inn), c.leaveBy);
        if (*c.ut) typeCell(w, "UT", QString::fromLatin1(c.ut), c.leaveBy);
        typeCell(w, "BESKR", beskr, c.leaveBy);
        typeCell(w, "ADRESSAT", QStringLiteral("Hønefoss vannverk"), c.leaveBy);
        save(w);
        EXPECT_FALSE(w->Module()->tKonOver->editing()) << shownTexts().toStdString();
        const StoredRecord r = storedWhere(QStringLiteral("NMKKONOVER"), QStringLiteral("BESKR"), beskr);
        EXPECT_EQ(r.value("INN").trimmed(), QString::fromLatin1(c.storedInn));
        EXPECT_EQ(r.value("UT").trimmed(), QString::fromLatin1(c.storedUt));
        EXPECT_EQ(r.value("KONTO"), QStringLiteral("3010    "));
        EXPECT_EQ(r.value("AAR"), yy);
        EXPECT_EQ(r.value("DATO"), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
        EXPECT_EQ(r.value("ADRESSAT").trimmed(), QStringLiteral("Hønefoss vannverk"));
        EXPECT_EQ(r.value("KONR"), QString::number(++lastKey).rightJustified(7));
        // The totals follow at once.
        const auto after = storedTotals(yy, QStringLiteral("3010"));
        EXPECT_EQ(w->TotalIn(), Text(after.first));
        EXPECT_EQ(w->TotalOut(), Text(after.second));
        EXPECT_NE(before, after);
    }
    EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
    w->close();
}

TEST_F(AccountOverview, AnAmountThatIsNoNumberIsNotSavedAndNothingIsStoredUnderEveryAccount)
{
    logIn();
    TfrmKontoOver* w = openOverview();
    ASSERT_NE(w, nullptr);
    const int entries = int(stored(QStringLiteral("NMKKONOVER")).size());
    chooseAccount(w, QStringLiteral("3000"));
    w->findChild<QAction*>(QStringLiteral("DataSetInsert1"))->trigger();
    typeCell(w, "INN", QStringLiteral("12a"));
    typeCell(w, "BESKR", QStringLiteral("Feil beløp"));
    save(w);
    EXPECT_TRUE(w->Module()->tKonOver->editing());
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("'12a' er ikke et gyldig beløp.")});
    w->findChild<QAction*>(QStringLiteral("DataSetCancel1"))->trigger();
    EXPECT_FALSE(w->Module()->tKonOver->editing());

    dialogs->clear();
    chooseAccount(w, QStringLiteral("<ALLE>"));
    w->findChild<QAction*>(QStringLiteral("DataSetInsert1"))->trigger();
    EXPECT_FALSE(w->Module()->tKonOver->editing());
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Velg en konto før du fører en ny post.")});
    EXPECT_EQ(int(stored(QStringLiteral("NMKKONOVER")).size()), entries);
    EXPECT_TRUE(stored(QStringLiteral("NMKKONOVER"), [](const StoredRecord& r) { return r.value("KONTO").contains('<'); }).isEmpty());
    w->close();
}

TEST_F(AccountOverview, AnEntryTypedUnderAPastYearGetsThisYearAndLeavesTheView)
{
    logIn();
    TfrmKontoOver* w = openOverview();
    ASSERT_NE(w, nullptr);
    chooseAccount(w, QStringLiteral("7100"));
    w->YearBox()->setFocus();
    QTest::keyClick(w->YearBox(), Qt::Key_Up);
    ASSERT_EQ(w->YearBox()->currentText(), QString::number(QDate::currentDate().year() - 1));
    const int rows = w->Grid()->model()->rowCount();
    ASSERT_GT(rows, 0);
    const QString outBefore = w->TotalOut();
    w->findChild<QAction*>(QStringLiteral("DataSetInsert1"))->trigger();
    typeCell(w, "UT", QStringLiteral("250"));
    typeCell(w, "BESKR", QStringLiteral("Bompenger"), Qt::Key_Return);
    save(w);
    const StoredRecord r = storedWhere(QStringLiteral("NMKKONOVER"), QStringLiteral("BESKR"), QStringLiteral("Bompenger"));
    EXPECT_EQ(r.value("AAR"), QDate::currentDate().toString(QStringLiteral("yy")));
    EXPECT_EQ(r.value("UT").trimmed(), QStringLiteral("250,00"));
    EXPECT_EQ(w->Grid()->model()->rowCount(), rows);
    EXPECT_EQ(w->TotalOut(), outBefore);
    w->close();
}

TEST_F(AccountOverview, AnEmptyViewHasNothingToExport)
{
    logIn();
    TfrmKontoOver* w = openOverview();
    ASSERT_NE(w, nullptr);
    w->YearBox()->setFocus();
    QTest::keyClick(w->YearBox(), Qt::Key_End);
    ASSERT_EQ(w->Grid()->model()->rowCount(), 0);
    EXPECT_EQ(w->TotalIn(), QStringLiteral("0,00"));
    dialogs->clear();
    w->findChild<QAction*>(QStringLiteral("acExcel"))->trigger();
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Ingen poster!")});
    w->close();
}

// An amount is stored whole or not at all: one that does not fit the
// entry's twelve characters with its two decimals is refused with a
// message, nothing of it is stored and the totals stay; one that fits is
// stored and counted.
TEST_F(AccountOverview, AnAmountThatDoesNotFitWholeIsRefusedAndNothingOfItIsStored)
{
    logIn();
    TfrmKontoOver* w = openOverview();
    ASSERT_NE(w, nullptr);
    chooseAccount(w, QStringLiteral("3000"));
    const QString yy = QDate::currentDate().toString(QStringLiteral("yy"));
    const struct {
        const char* typed;
        Qt::Key leaveBy;
        const char* stored;  // nullptr: refused
    } cases[] = {
        {"99999999999,99", Qt::Key_Tab, nullptr},
        {"1234567890,55", Qt::Key_Return, nullptr},
        {"1234567890,5", Qt::Key_Tab, nullptr},
        {"123456789,55", Qt::Key_Return, "123456789,55"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString beskr = QStringLiteral("Stort beløp %1").arg(++n);
        SCOPED_TRACE(c.typed);
        const auto before = storedTotals(yy, QStringLiteral("3000"));
        const QString shownBefore = w->TotalIn();
        dialogs->clear();
        w->findChild<QAction*>(QStringLiteral("DataSetInsert1"))->trigger();
        // What a cell refuses is told once the grid is done with its editor.
        typeCell(w, "INN", QString::fromLatin1(c.typed), c.leaveBy);
        QCoreApplication::processEvents();
        typeCell(w, "BESKR", beskr, c.leaveBy);
        save(w);
        QCoreApplication::processEvents();
        const QList<StoredRecord> rows =
            stored(QStringLiteral("NMKKONOVER"), [&](const StoredRecord& r) { return r.value("BESKR").trimmed() == beskr; });
        if (!c.stored) {
            ASSERT_EQ(dialogs->texts().size(), 1);
            EXPECT_TRUE(dialogs->texts()[0].contains(QStringLiteral("for langt for feltet Inn"))) << shownTexts().toStdString();
            for (const StoredRecord& r : rows) EXPECT_EQ(r.value("INN").trimmed(), QString()) << "a cut amount was stored";
            w->findChild<QAction*>(QStringLiteral("DataSetCancel1"))->trigger();
            EXPECT_EQ(storedTotals(yy, QStringLiteral("3000")), before);
            EXPECT_EQ(w->TotalIn(), shownBefore);
            continue;
        }
        EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].value("INN").trimmed(), QString::fromLatin1(c.stored));
        const auto after = storedTotals(yy, QStringLiteral("3000"));
        EXPECT_EQ(after.first, before.first + *zv::Money::Parse(c.stored));
        EXPECT_EQ(w->TotalIn(), Text(after.first));
    }
    w->close();
}

} // namespace

// "Slett" names the entry by what its row shows (date and amount), No keeps
// it, Yes deletes that entry and no other.
TEST_F(AccountOverview, DeleteNamesTheEntryShownAndTakesThatEntryOnly)
{
    logIn();
    TfrmKontoOver* w = openOverview();
    ASSERT_NE(w, nullptr);
    chooseAccount(w, QStringLiteral("3000"));
    QTableView* grid = w->Grid();
    ASSERT_GT(grid->model()->rowCount(), 1);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(1, w->Column(QStringLiteral("BESKR"))));
    const QString konr = w->Module()->tKonOver->field(QStringLiteral("KONR")).asString();
    auto cell = [&](const char* field) {
        return grid->model()->index(1, w->Column(QString::fromLatin1(field))).data().toString().simplified();
    };
    const QString amount = cell("INN").isEmpty() ? cell("UT") : cell("INN");
    const QString question = QStringLiteral("Slette posten «") + cell("DATO") + QLatin1Char(' ') + amount +
                             QStringLiteral("»?");
    const auto isEntry = [&](const StoredRecord& r) { return r.value("KONR") == konr; };
    const auto isOther = [&](const StoredRecord& r) { return !isEntry(r); };
    const QList<StoredRecord> others = stored(QStringLiteral("NMKKONOVER"), isOther);
    ASSERT_EQ(stored(QStringLiteral("NMKKONOVER"), isEntry).size(), 1);

    const struct {
        zv::sys::DialogButton answer;
        int left;
    } cases[] = {{zv::sys::DialogButton::No, 1}, {zv::sys::DialogButton::Yes, 0}};
    for (const auto& c : cases) {
        dialogs->clear();
        dialogs->answer(c.answer);
        w->findChild<QAction*>(QStringLiteral("DataSetDelete1"))->trigger();
        EXPECT_EQ(dialogs->texts(), QStringList{question});
        EXPECT_EQ(stored(QStringLiteral("NMKKONOVER"), isEntry).size(), c.left);
        EXPECT_EQ(stored(QStringLiteral("NMKKONOVER"), isOther), others);
    }
    w->close();
}

TEST_F(AccountOverview, TextTypedIntoAnEntryAndUndoneWithAngreIsNeverStored)
{
    logIn();
    TfrmKontoOver* w = openOverview();
    ASSERT_NE(w, nullptr);
    chooseAccount(w, QStringLiteral("3000"));
    ASSERT_GT(w->Grid()->model()->rowCount(), 0);
    const QStringList before = storedEntries();
    const QString first = w->Grid()->model()->index(0, w->Column("BESKR")).data().toString();
    ASSERT_FALSE(first.isEmpty());
    // The steps after Angre: what the user does next with the cell's text
    // still unwritten.
    const struct {
        const char* what;
        std::vector<const char*> after;
    } cases[] = {
        {"Ny, then Angre again", {"DataSetInsert1", "DataSetCancel1"}},
        {"Ny, Angre, then Lagre with nothing to save", {"DataSetInsert1", "DataSetCancel1", "DataSetPost1"}},
        {"Lagre at once", {"DataSetPost1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w->Grid()->setCurrentIndex(w->Grid()->model()->index(0, 0));
        trigger(w, "DataSetInsert1");
        ASSERT_TRUE(w->Module()->tKonOver->editing());
        typeCellOpen(w, "BESKR", QStringLiteral("Feilfort"));
        trigger(w, "DataSetCancel1");
        EXPECT_FALSE(w->Module()->tKonOver->editing());
        for (const char* action : c.after) trigger(w, action);
        EXPECT_EQ(w->Grid()->model()->index(0, w->Column("BESKR")).data().toString(), first);
        EXPECT_EQ(storedEntries(), before) << shownTexts().toStdString();
    }
    // The same in an entry that is there: Angre keeps it as stored, also
    // when the user goes on to another row.
    w->Grid()->setCurrentIndex(w->Grid()->model()->index(0, 0));
    typeCellOpen(w, "BESKR", QStringLiteral("Feilfort"));
    trigger(w, "DataSetCancel1");
    w->Grid()->setCurrentIndex(w->Grid()->model()->index(w->Grid()->model()->rowCount() - 1, 0));
    trigger(w, "DataSetPost1");
    EXPECT_EQ(storedEntries(), before);
    EXPECT_TRUE(stored(QStringLiteral("NMKKONOVER"), [](const StoredRecord& r) {
                    return r.value("BESKR").contains(QStringLiteral("Feilfort"));
                }).isEmpty());
    EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
    w->close();
}

TEST_F(AccountOverview, ChangingTheAccountWithAnEntryBeingTypedAsksFirst)
{
    logIn();
    TfrmKontoOver* w = openOverview();
    ASSERT_NE(w, nullptr);
    const QString yy = QDate::currentDate().toString(QStringLiteral("yy"));
    const struct {
        const char* what;
        zv::sys::DialogButton answer;
        bool tabbed;          // the text left the cell before the box changed
        bool left;            // the next account is shown afterwards
        bool stored;          // the entry is in the table
    } cases[] = {
        {"Avbryt: the box goes back, the entry stays typed", zv::sys::DialogButton::Cancel, false, false, false},
        {"Nei: dropped, the next account shown", zv::sys::DialogButton::No, false, true, false},
        {"Ja: the cell's text saved with the entry", zv::sys::DialogButton::Yes, false, true, true},
        {"Ja after Tab", zv::sys::DialogButton::Yes, true, true, true},
    };
    // One step down the account box, as the user moves it by a key.
    auto stepAccount = [w] {
        w->AccountBox()->setFocus();
        QTest::keyClick(w->AccountBox(), Qt::Key_Down);
        QCoreApplication::processEvents();
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        chooseAccount(w, QStringLiteral("3000"));
        const QString next = w->AccountBox()->itemText(w->AccountBox()->currentIndex() + 1);
        const QStringList before = storedEntries();
        const QString beskr = QStringLiteral("Kontrollgebyr %1").arg(++n);
        trigger(w, "DataSetInsert1");
        typeCell(w, "INN", QStringLiteral("300"));
        if (c.tabbed)
            typeCell(w, "BESKR", beskr);
        else
            typeCellOpen(w, "BESKR", beskr);
        dialogs->clear();
        dialogs->answer(c.answer);
        stepAccount();
        EXPECT_EQ(dialogs->texts(),
                  QStringList{QStringLiteral("Posten du skriver på er ikke lagret. Lagre den før visningen byttes?")});
        EXPECT_EQ(w->AccountBox()->currentText(), c.left ? next : QStringLiteral("3000"));
        if (!c.stored) {
            EXPECT_EQ(storedEntries(), before);
        } else {
            const StoredRecord r = storedWhere(QStringLiteral("NMKKONOVER"), QStringLiteral("BESKR"), beskr);
            EXPECT_EQ(r.value("INN").trimmed(), QStringLiteral("300,00"));
            EXPECT_EQ(r.value("KONTO").trimmed(), QStringLiteral("3000"));
            EXPECT_EQ(r.value("AAR"), yy);
        }
        if (c.answer == zv::sys::DialogButton::Cancel) {
            EXPECT_TRUE(w->Module()->tKonOver->editing());
            // Angre, then the box changes without a question.
            trigger(w, "DataSetCancel1");
            dialogs->clear();
            stepAccount();
            EXPECT_EQ(w->AccountBox()->currentText(), next);
            EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
            EXPECT_EQ(storedEntries(), before);
        }
        EXPECT_FALSE(w->Module()->tKonOver->editing());
    }
    w->close();
}
