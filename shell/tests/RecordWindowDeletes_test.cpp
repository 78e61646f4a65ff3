// The record window's own "Slett", on a copy of the demo folder: its question
// names the record shown, No changes no file, Yes deletes that row and no
// other, and a record another station changed or deleted while the question
// stood is not deleted (the user is told). Read back from the table files.
#include "DemoProgram.h"

#include "framework/RecordWindowRegistry.h"
#include "framework/uFrmEdit.h"
#include "laboratory/zvBrwLab.h"
#include "laboratory/zvBrwProver.h"
#include "laboratory/zvEdtLabSerie.h"
#include "laboratory/zvEdtProver.h"
#include "registers/zvBrowseAdrMain.h"

#include "db/TableDataSet.h"
#include "framework/VxDbLookUp.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <map>

namespace {

using zv::sys::DialogButton;
using zv::test::StoredRecord;

const QString kYear = QDate::currentDate().toString(QStringLiteral("yy"));

// Every file of a folder with its bytes.
using FolderImage = std::map<QString, QByteArray>;

// Runs `meanwhile` when the first question shows, then answers it Yes;
// boxes that only inform are taken with OK. Every text is kept.
class YesAfter : public zv::sys::Dialogs {
public:
    explicit YesAfter(std::function<void()> meanwhile) : meanwhile_(std::move(meanwhile)), scope_(*this) {}
    QStringList texts;

protected:
    DialogButton show(const zv::sys::DialogMessage& message) override
    {
        texts << message.text;
        if (!zv::sys::isQuestion(message.buttons)) return DialogButton::Ok;
        if (meanwhile_) std::exchange(meanwhile_, {})();
        return DialogButton::Yes;
    }
    std::optional<QString> showInput(const zv::sys::InputRequest&) override { return std::nullopt; }

private:
    std::function<void()> meanwhile_;
    zv::sys::ScopedDialogs scope_;
};

class RecordWindowDeletes : public zv::test::DemoProgram {
public:
    FolderImage image() const
    {
        FolderImage files;
        for (const QFileInfo& f : QDir(demo->path()).entryInfoList(QDir::Files)) {
            QFile file(f.filePath());
            if (file.open(QIODevice::ReadOnly)) files[f.fileName().toUpper()] = file.readAll();
        }
        return files;
    }

    // The addressee list on `rekv`, its record window opened by "Å&pne".
    TfrmEdit* addressee(const QString& rekv)
    {
        click("acAdr");
        auto* list = shownList<TfrmBrowseAdrMain>();
        goTo(list, "REKV", rekv);
        return openRecordWindow<TfrmEdit>(list, false);
    }

    // A new series for the customer VV1001 made in the series list and
    // saved: its record window.
    TfrmEdit* newSeries()
    {
        if (!extended_) {
            dialogs->answerInput(QStringLiteral("torgh"));
            main->UtvidetMeny1->trigger();
            dialogs->clear();
            extended_ = true;
        }
        click("acSeries");
        auto* series = openRecordWindow<TfrmEdtLabSerie>(shownList<TfrmBrwLab>(), true);
        if (!series) return nullptr;
        auto* rekv = series->findChild<TVxDbLookUp*>(QStringLiteral("edRekv"));
        rekv->setFocus();
        QTest::keyClicks(rekv, QStringLiteral("VV1001"));
        QTest::keyClick(rekv, Qt::Key_Tab);
        EXPECT_TRUE(save(series)) << shownTexts().toStdString();
        return series;
    }

    // A new series' first sample, of material DV, made in the series'
    // sample tab and saved: its record window.
    TfrmEdit* newSample()
    {
        auto* series = static_cast<TfrmEdtLabSerie*>(newSeries());
        if (!series) return nullptr;
        series->UpdateRelations();
        auto* sample = openRecordWindow<TfrmEdtProver>(series->SampleList(), true);
        if (!sample) return nullptr;
        typeInto(sample, "edMateriale", QStringLiteral("DV"));
        EXPECT_TRUE(save(sample)) << shownTexts().toStdString();
        return sample;
    }

    // A record window of the registry opened on its own, on the stored
    // record where `field` holds `value`.
    TfrmEdit* onItsOwn(const QString& className, const QString& field, const QString& value)
    {
        registryWindow_ = CreateRecordWindow(className);
        if (!registryWindow_) return nullptr;
        TfrmEdit* form = static_cast<TEditFormWindow*>(registryWindow_.get())->Form();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
        EXPECT_TRUE(form->EditTable()->locate({field}, {value})) << value.toStdString();
        return form;
    }

    static void trigger(TfrmEdit* form)
    {
        auto* slett = form->findChild<QAction*>(QStringLiteral("DataSetDelete1"));
        ASSERT_TRUE(slett && slett->isEnabled());
        slett->trigger();
    }

    // Another station's change of the stored record: one field written.
    void changeElsewhere(const QString& table, const QString& key, const QString& value, const QString& field,
                         const QString& text)
    {
        zv::db::TableDataSet other;
        other.setDatabaseName(demo->path());
        other.setTableName(table + QStringLiteral(".DBF"));
        other.open();
        ASSERT_TRUE(other.locate({key}, {value}));
        other.edit();
        other.field(field).setValue(text);
        other.post();
    }

    std::unique_ptr<TLookupRecordWindow> registryWindow_;
    bool extended_ = false;   // the extended menu is on
};

struct DeleteCase {
    const char* what;
    std::function<TfrmEdit*(RecordWindowDeletes&)> open;
    QString question;
    QString table;
    QString key;     // the field that tells the row
    QString value;   // its value on the row deleted
    QString other;   // a text field (not in the name) another station changes meanwhile
};

TEST_F(RecordWindowDeletes, TheQuestionNamesTheRecordAndYesDeletesThatRowOnly)
{
    const QString series = kYear + QStringLiteral("/115");
    const std::vector<DeleteCase> cases = {
        {"an addressee opened from its list", [](RecordWindowDeletes& t) { return t.addressee(QStringLiteral("PR0505")); },
         QStringLiteral("Slette posten «PR0505 Andersen, Siri»?"), QStringLiteral("NMKADR"), QStringLiteral("REKV"),
         QStringLiteral("PR0505"), QStringLiteral("NAVN2")},
        {"a new laboratory series", [](RecordWindowDeletes& t) { return t.newSeries(); },
         QStringLiteral("Slette serie ") + series + QStringLiteral("?"), QStringLiteral("NMKJR"),
         QStringLiteral("JRNLNR"), QStringLiteral(" 115"), QStringLiteral("ORDRE")},
        {"the first sample of the next series", [](RecordWindowDeletes& t) { return t.newSample(); },
         QStringLiteral("Slette prøve ") + kYear + QStringLiteral("/116-1?"), QStringLiteral("NMK21"),
         QStringLiteral("JRNLNR"), QStringLiteral(" 116"), QStringLiteral("REFERANSE")},
        {"a material code opened on its own",
         [](RecordWindowDeletes& t) {
             return t.onItsOwn(QStringLiteral("TfrmEdtMaterialeTab"), QStringLiteral("KODE"), QStringLiteral("MELK"));
         },
         QStringLiteral("Slette posten «MELK Melk og meieriprodukter»?"), QStringLiteral("NMK50"), QStringLiteral("KODE"),
         QStringLiteral("MELK"), QStringLiteral("DIVERSE")},
    };
    logIn();
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.what);
        TfrmEdit* form = c.open(*this);
        ASSERT_NE(form, nullptr);
        const auto isRow = [&](const StoredRecord& r) { return r.value(c.key).trimmed() == c.value.trimmed(); };
        const auto isOther = [&](const StoredRecord& r) { return !isRow(r); };
        const QList<StoredRecord> others = stored(c.table, isOther);
        ASSERT_EQ(stored(c.table, isRow).size(), 1);

        // No: not a byte changes.
        const FolderImage before = image();
        dialogs->clear();
        dialogs->answer(DialogButton::No);
        trigger(form);
        EXPECT_EQ(dialogs->texts(), QStringList{c.question});
        EXPECT_TRUE(image() == before);

        // Changed by another station while the question stood: it stays
        // with that change, and the user is told.
        const QString mark = QStringLiteral("ENDRET");
        {
            YesAfter answers([&] { changeElsewhere(c.table, c.key, c.value, c.other, mark); });
            trigger(form);
            const QString name = c.question.mid(7).chopped(1);
            EXPECT_EQ(answers.texts,
                      (QStringList{c.question, name.left(1).toUpper() + name.mid(1) +
                                                   QStringLiteral(" er ikke slettet: en annen bruker har endret eller "
                                                                  "slettet den i mellomtiden.")}));
        }
        const QList<StoredRecord> kept = stored(c.table, isRow);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(kept.front().value(c.other).trimmed(), mark);
        EXPECT_EQ(stored(c.table, isOther), others);

        // Yes on the record as it is now: that row goes, every other stays.
        dialogs->clear();
        deleteRecord(form);
        EXPECT_EQ(dialogs->texts().value(0), c.question) << shownTexts().toStdString();
        EXPECT_TRUE(stored(c.table, isRow).isEmpty()) << shownTexts().toStdString();
        EXPECT_EQ(stored(c.table, isOther), others);
        form->close();
    }
}

// A record another station deleted while the question stood takes no other
// row with it.
TEST_F(RecordWindowDeletes, ARecordDeletedElsewhereWhileAskedTakesNoOtherRow)
{
    logIn();
    TfrmEdit* form = addressee(QStringLiteral("PR0505"));
    ASSERT_NE(form, nullptr);
    const auto isRow = [](const StoredRecord& r) { return r.value("REKV").trimmed() == QStringLiteral("PR0505"); };
    const QList<StoredRecord> others = stored(QStringLiteral("NMKADR"), [&](const StoredRecord& r) { return !isRow(r); });
    {
        YesAfter answers([&] {
            zv::db::TableDataSet other;
            other.setDatabaseName(demo->path());
            other.setTableName(QStringLiteral("NMKADR.DBF"));
            other.open();
            ASSERT_TRUE(other.locate({QStringLiteral("REKV")}, {QStringLiteral("PR0505")}));
            other.deleteRecord();
        });
        trigger(form);
        EXPECT_EQ(answers.texts,
                  (QStringList{QStringLiteral("Slette posten «PR0505 Andersen, Siri»?"),
                               QStringLiteral("Posten «PR0505 Andersen, Siri» er ikke slettet: en annen bruker har "
                                              "endret eller slettet den i mellomtiden.")}));
    }
    EXPECT_EQ(stored(QStringLiteral("NMKADR"), [&](const StoredRecord& r) { return !isRow(r); }), others);
    form->close();
}

} // namespace
