// A record window's look-up edits name their codes' rows as the window shows
// and as it moves to another record. Through the server the look-ups of a
// record and its change mark are asked in one round trip; the labels say
// exactly what they say on the shared folder: a code found, one that names
// no row, an emptied one, and a code the user types and leaves with Tab.
#include "framework/LookUpSettings.h"
#include "framework/VxDbLookUp.h"
#include "framework/uFrmEdit.h"

#include "core/uDataModule.h"
#include "core/uGlobals.h"
#include "core/zvUp.h"

#include "db/ServerConnection.h"
#include "db/TableDataSet.h"
#include "sys/testing/PrivateEnvironment.h"
#include "sys/testing/TestDialogs.h"
#include "testsupport/DemoFolder.h"
#include "testsupport/ServedStation.h"
#include "textfold/testing/BindUp.h"

#include "xbase/Cursor.h"
#include "xbase/Table.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using zv::db::TableDataSet;

class TdmLookUps : public TdmStandard {
public:
    explicit TdmLookUps(QObject* owner) : TdmStandard(owner)
    {
        tAdr = AddTable(QStringLiteral("tAdr"), QStringLiteral("NMKADR.DBF"), QStringLiteral("NMKADR"));
        tPost = AddTable(QStringLiteral("tPost"), QStringLiteral("NMK52.DBF"), QStringLiteral("NMK52"));
        tKoder = AddTable(QStringLiteral("tKoder"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
        tAdrLook = AddTable(QStringLiteral("tAdrLook"), QStringLiteral("NMKADR.DBF"), QStringLiteral("NMKADR2"));
    }
    TableDataSet* tAdr = nullptr;
    TableDataSet* tPost = nullptr;
    TableDataSet* tKoder = nullptr;
    TableDataSet* tAdrLook = nullptr;
};

// An addressee's window with the look-ups the addressee window has: the
// postcode, the trade (a code of kind B), the officer (kind I) and the
// addressee it is attached to.
class TfrmEdtLookUps : public TfrmEdit {
public:
    TfrmEdtLookUps() : TfrmEdit(nullptr)
    {
        setWindowTitle(QStringLiteral("Adressat"));
        PrimaryKey = QStringLiteral("NMKADR");
        auto* dm = static_cast<TdmLookUps*>(
            CreateDataModule([](QObject* o) { return new TdmLookUps(o); }, QStringLiteral("dmLookUps")));
        dm->DoCreate();
        SetEditDataSet(dm->tAdr);
        auto* layout = new QVBoxLayout(pnlClient);
        const struct {
            const char* name;
            const char* field;
            TLookUpSettings find;
        } edits[] = {
            {"vxPostnr", "POSTNR", {dm->tPost, "POSTNR", "POSTSTED", "", "", "NMK522"}},
            {"vxBransje", "BRANSJE", {dm->tKoder, "KODE", "TEKST", "B", "T", "NMK502"}},
            {"vxSaksbeh", "SAKSBEH", {dm->tKoder, "KODE", "TEKST", "I", "T", ""}},
            {"vxTilknyttet", "TILKNYTTET", {dm->tAdrLook, "REKV", "NAVN#NAVN2", "", "", "NMKADR2"}},
        };
        for (const auto& e : edits) {
            auto* edit = new TVxDbLookUp(pnlClient);
            edit->setObjectName(QString::fromLatin1(e.name));
            SetLookUp(*edit, e.find);
            edit->Bind(dsoEdit, QString::fromLatin1(e.field));
            layout->addWidget(edit);
            lookUps << edit;
        }
    }
    QStringList Labels() const
    {
        QStringList labels;
        for (TVxDbLookUp* e : lookUps) labels << e->objectName() + QLatin1Char('=') + e->LabelText();
        return labels;
    }
    QAction* Next() const { return DataSetNext1; }
    QAction* Save() const { return DataSetPost1; }
    QList<TVxDbLookUp*> lookUps;
};

class LookUpsTogether : public zv::sys::test::PrivateEnvironment {
protected:
    void SetUp() override
    {
        PrivateEnvironment::SetUp();
        zv::testing::bindUpThroughRegistration();
        ASSERT_TRUE(LoadTextfold(QStringLiteral(ZV_BIN_DIR "/textfold")));
        setVariable("ZORVO_PROGRAM_DIR", makeFolder(QStringLiteral("program")).toUtf8());
        WriteStation(QStringLiteral("K"));
        LocalPath = makeFolder(QStringLiteral("local"));
        ServerMode = false;
    }
    void TearDown() override
    {
        zv::test::ServedStation::leaveServerMode();
        DataPath.clear();
        LocalPath.clear();
        PrivateEnvironment::TearDown();
    }

    // A copy of the demo folder whose second addressee names a postcode
    // and a trade that do not exist, and whose third has neither.
    QString demoCopy(const QString& name)
    {
        const QString folder = makeFolder(name) + QStringLiteral("/DEMO");
        zv::test::DemoFolder demo(folder);
        EXPECT_TRUE(demo.ok());
        auto c = xb::Cursor::open((folder + QStringLiteral("/NMKADR.DBF")).toStdString());
        c->setOrder("NMKADR");
        EXPECT_TRUE(c->first());
        const struct {
            const char* postnr;
            const char* bransje;
        } changes[] = {{"0001", "XYZ"}, {"", ""}};
        for (const auto& change : changes) {
            EXPECT_TRUE(c->next());
            xb::Table& t = c->table();
            xb::Record r = c->record();
            t.setValue(r, t.schema().find("POSTNR"), xb::Value::chars(change.postnr));
            t.setValue(r, t.schema().find("BRANSJE"), xb::Value::chars(change.bransje));
            c->write(r);
        }
        return folder;
    }

    // What the window shows: on its first three records, after the
    // postcode is typed and left with Tab (one that exists, then one that
    // does not), and after the trade is emptied with Del. `trips`: the round
    // trips the window took to show, then to show each next record.
    QStringList shownBy(TfrmEdtLookUps& w, std::vector<quint64>* trips)
    {
        QStringList shown;
        const auto counted = [&](const std::function<void()>& step) {
            const quint64 before = zv::db::serverRoundTrips();
            {
                const zv::db::UserAction action;
                step();
            }
            if (trips) trips->push_back(zv::db::serverRoundTrips() - before);
        };
        counted([&] {
            w.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
            QApplication::processEvents();
        });
        shown << w.Labels();
        for (int i = 0; i < 2; ++i) {
            counted([&] {
                w.Next()->trigger();
                QApplication::processEvents();
            });
            shown << w.Labels();
        }
        TVxDbLookUp* postnr = w.lookUps[0];
        for (const char* typed : {"7010", "0002"}) {
            postnr->setFocus();
            postnr->selectAll();
            QTest::keyClicks(postnr, QString::fromLatin1(typed));
            QTest::keyClick(postnr, Qt::Key_Tab);
            QApplication::processEvents();
            shown << w.Labels();
        }
        TVxDbLookUp* bransje = w.lookUps[1];
        bransje->setFocus();
        QTest::keyClick(bransje, Qt::Key_Delete);
        shown << w.Labels();
        return shown;
    }
};

TEST_F(LookUpsTogether, ThroughTheServerARecordsLookUpsComeInOneRoundTripAndSayWhatTheySayLocally)
{
    zv::sys::TestDialogs dialogs;
    TScopedFormServices services({[](TKind) { return uint8_t(0x3F); }, [] { return QString("KR"); }, {}});

    DataPath = demoCopy(QStringLiteral("local"));
    QStringList local;
    {
        TfrmEdtLookUps w;
        local = shownBy(w, nullptr);
        w.EditTable()->cancel();
    }

    const QString served = demoCopy(QStringLiteral("served"));
    zv::test::ServedStation station(served);
    ASSERT_TRUE(station.ok());
    QStringList remote;
    std::vector<quint64> trips;
    quint64 making = 0;
    {
        zv::db::forgetServerAnswers();
        const quint64 before = zv::db::serverRoundTrips();
        std::unique_ptr<TfrmEdtLookUps> w;
        {
            const zv::db::UserAction opening;
            w = std::make_unique<TfrmEdtLookUps>();
        }
        making = zv::db::serverRoundTrips() - before;
        remote = shownBy(*w, &trips);
        w->EditTable()->cancel();
    }

    EXPECT_EQ(remote, local);
    // The look-ups name rows (the demo's first addressee's postcode, trade
    // and officer), say that none is found, and are empty where the code is.
    ASSERT_GE(local.size(), 12);
    EXPECT_FALSE(local[0].endsWith(QLatin1Char('='))) << local[0].toStdString();
    EXPECT_FALSE(local[0].contains(QStringLiteral("Finnes ikke"))) << local[0].toStdString();
    EXPECT_EQ(local[4], QStringLiteral("vxPostnr=Finnes ikke...")) << local.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(local[5], QStringLiteral("vxBransje=Finnes ikke..."));
    EXPECT_EQ(local[8], QStringLiteral("vxPostnr="));
    EXPECT_EQ(local[9], QStringLiteral("vxBransje="));
    // The table is opened in one round trip as the window is made; the
    // record's look-ups and its change mark come in one more as it shows;
    // each next record is one move and one round trip for its look-ups.
    EXPECT_EQ(making, 1u);
    ASSERT_EQ(trips.size(), 3u);
    EXPECT_EQ(trips[0], 1u);
    EXPECT_LE(trips[1], 2u);
    EXPECT_LE(trips[2], 2u);
}

} // namespace
