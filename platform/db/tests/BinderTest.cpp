// Data sources and the binders of Qt widgets, over a memory dataset.
#include "db/FieldBinder.h"
#include "db/MemDataSet.h"

#include "sys/ScriptedDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace zv::db;

namespace {

class Binders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.setName(QStringLiteral("tNmkadr"));
        ds.addField("NAVN", FieldType::String, 10);
        ds.addField("AKTIV", FieldType::String, 1);
        ds.addField("MVA", FieldType::Boolean);
        ds.addField("DATO", FieldType::Date);
        ds.addField("MERKNAD", FieldType::Memo);
        ds.addField("KOMMUNE", FieldType::String, 4);
        ds.addCalculatedField("LANG", FieldType::String, 20);
        ds.setHandler(DataSetEvent::OnCalcFields,
                      [](DataSet& d) { d.field("LANG").setValue("[" + d.field("NAVN").asString() + "]"); });
        ds.open();
        add("Hansen", "J", true, QDate(2026, 1, 2), "første", "5001");
        add("Olsen", "N", false, QDate(), "", "1601");
        ds.first();
        src.setDataSet(&ds);
    }

    void add(const char* navn, const char* aktiv, bool mva, QDate dato, const char* merknad, const char* kommune)
    {
        ds.append();
        ds.field("NAVN").setValue(QString::fromUtf8(navn));
        ds.field("AKTIV").setValue(aktiv);
        ds.field("MVA").setValue(mva);
        ds.field("DATO").setValue(dato);
        ds.field("MERKNAD").setValue(QString::fromUtf8(merknad));
        ds.field("KOMMUNE").setValue(kommune);
        ds.post();
    }

    zv::sys::ScriptedDialogs dialogs;
    zv::sys::ScopedDialogs scoped{dialogs};
    MemDataSet ds;
    DataSource src;
};

} // namespace

TEST_F(Binders, LineEditShowsFollowsAndWrites)
{
    QLineEdit edit;
    LineEditBinder b(&edit, &src, "NAVN");
    EXPECT_EQ(edit.text(), "Hansen");
    EXPECT_EQ(edit.maxLength(), 10);
    EXPECT_FALSE(edit.isReadOnly());
    ds.next();
    EXPECT_EQ(edit.text(), "Olsen");
    QTest::keyClicks(&edit, "ø");
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(ds.field("NAVN").asString(), "Olsenø");
    ds.post();
    ds.first();
    ds.last();
    EXPECT_EQ(edit.text(), "Olsenø");
}

TEST_F(Binders, LineEditUpperCase)
{
    QLineEdit edit;
    LineEditBinder b(&edit, &src, "NAVN", {true});
    ds.edit();
    ds.field("NAVN").clear();
    QTest::keyClicks(&edit, "åse");
    EXPECT_EQ(ds.field("NAVN").asString(), "ÅSE");
}

TEST_F(Binders, LineEditWithMaskStoresWithoutLiterals)
{
    ds.close();
    ds.open();
    ds.field("KOMMUNE").setEditMask("00-00;0;_");
    QLineEdit edit;
    LineEditBinder b(&edit, &src, "KOMMUNE");
    EXPECT_EQ(edit.displayText(), "50-01");
    edit.selectAll();
    QTest::keyClicks(&edit, "1234");
    EXPECT_EQ(ds.field("KOMMUNE").asString(), "1234");
}

struct ReadOnlyCase {
    const char* name;
    const char* field;
    std::function<void(MemDataSet&, DataSource&)> setup;
};

class BinderReadOnly : public Binders, public ::testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(BinderReadOnly, ControlsCannotEdit)
{
    QLineEdit edit;
    QCheckBox box;
    LineEditBinder b(&edit, &src, GetParam().field);
    CheckBoxBinder c(&box, &src, "AKTIV");
    GetParam().setup(ds, src);
    EXPECT_TRUE(edit.isReadOnly());
    QTest::keyClicks(&edit, "x");
    EXPECT_NE(ds.state(), DataSetState::Edit);
}

INSTANTIATE_TEST_SUITE_P(
    Binders, BinderReadOnly,
    ::testing::Values(
        ReadOnlyCase{"ReadOnlyDataSet", "NAVN", [](MemDataSet& d, DataSource&) { d.setReadOnly(true); d.refresh(); }},
        ReadOnlyCase{"Closed", "NAVN", [](MemDataSet& d, DataSource&) { d.close(); }},
        ReadOnlyCase{"Calculated", "LANG", [](MemDataSet&, DataSource&) {}},
        ReadOnlyCase{"NoAutoEdit", "NAVN", [](MemDataSet&, DataSource& s) { s.setAutoEdit(false); s.setEnabled(false); s.setEnabled(true); }},
        ReadOnlyCase{"Disabled", "NAVN", [](MemDataSet&, DataSource& s) { s.setEnabled(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Binders, RefusedEditRevertsTheControl)
{
    ds.setHandler(DataSetEvent::BeforeEdit, [](DataSet&) { throw Abort(); });
    QLineEdit edit;
    LineEditBinder b(&edit, &src, "NAVN");
    QTest::keyClicks(&edit, "x");
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(edit.text(), "Hansen");
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(Binders, ErrorOfTheEditIsShown)
{
    ds.setHandler(DataSetEvent::BeforeEdit, [](DataSet&) {
        throw LockError(QStringLiteral("Post nr. 1 i NMKADR.DBF er låst av en annen bruker!"), "NMKADR.DBF", 1);
    });
    QLineEdit edit;
    LineEditBinder b(&edit, &src, "NAVN");
    QSignalSpy failed(&src, &DataSource::editFailed);
    QTest::keyClicks(&edit, "x");
    EXPECT_EQ(edit.text(), "Hansen");
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(dialogs.texts(), QStringList({"Post nr. 1 i NMKADR.DBF er låst av en annen bruker!"}));
}

struct CheckCase {
    const char* name;
    QStringList checkedValues;
    QString unchecked;
    const char* stored;
    bool shownChecked;
};

class CheckBoxValues : public Binders, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckBoxValues, ReadsAndWrites)
{
    const CheckCase& c = GetParam();
    ds.edit();
    ds.field("AKTIV").setValue(c.stored);
    ds.post();
    QCheckBox box;
    CheckBoxBinder b(&box, &src, "AKTIV", c.checkedValues, c.unchecked);
    EXPECT_EQ(box.isChecked(), c.shownChecked);
    box.click();
    EXPECT_EQ(ds.field("AKTIV").asString(), c.shownChecked ? c.unchecked : c.checkedValues.first());
}

INSTANTIATE_TEST_SUITE_P(
    Binders, CheckBoxValues,
    ::testing::Values(CheckCase{"JTicked", {"J"}, "N", "J", true},
                      CheckCase{"NNotTicked", {"J"}, "N", "N", false},
                      CheckCase{"OneReadsAsYes", {"1", "J"}, "0", "J", true},
                      CheckCase{"OneWritten", {"1", "J"}, "0", "0", false},
                      CheckCase{"BlankNotTicked", {"1", "J"}, "0", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Binders, CheckBoxOnLogicalField)
{
    QCheckBox box;
    CheckBoxBinder b(&box, &src, "MVA");
    EXPECT_TRUE(box.isChecked());
    box.click();
    EXPECT_FALSE(ds.field("MVA").asBoolean());
}

TEST_F(Binders, ComboStoresItemDataOrText)
{
    QComboBox combo;
    combo.addItem("Steinkjer", "5006");
    combo.addItem("Trondheim", "5001");
    combo.addItem("Bodø", "1804");
    ComboBoxBinder b(&combo, &src, "KOMMUNE");
    EXPECT_EQ(combo.currentText(), "Trondheim");
    ds.next();
    EXPECT_EQ(combo.currentIndex(), -1);
    QSignalSpy act(&combo, &QComboBox::activated);
    combo.setCurrentIndex(2);
    emit combo.activated(2);
    EXPECT_EQ(ds.field("KOMMUNE").asString(), "1804");
}

TEST_F(Binders, EditableComboStoresTypedText)
{
    QComboBox combo;
    combo.setEditable(true);
    combo.addItem("A");
    ComboBoxBinder b(&combo, &src, "NAVN");
    EXPECT_EQ(combo.currentText(), "Hansen");
    combo.lineEdit()->clear();
    QTest::keyClicks(combo.lineEdit(), "Berg");
    EXPECT_EQ(ds.field("NAVN").asString(), "Berg");
}

TEST_F(Binders, DateEditEmptyAndSet)
{
    QDateEdit edit;
    DateEditBinder b(&edit, &src, "DATO");
    EXPECT_EQ(edit.date(), QDate(2026, 1, 2));
    ds.next();
    EXPECT_EQ(edit.date(), DateEditBinder::emptyDate());
    EXPECT_EQ(edit.text(), " ");
    edit.setDate(QDate(2026, 12, 24));
    EXPECT_EQ(ds.field("DATO").asDate(), QDate(2026, 12, 24));
    edit.setDate(DateEditBinder::emptyDate());
    EXPECT_TRUE(ds.field("DATO").isNull());
}

TEST_F(Binders, PlainTextForMemos)
{
    QPlainTextEdit edit;
    PlainTextBinder b(&edit, &src, "MERKNAD");
    EXPECT_EQ(edit.toPlainText(), "første");
    edit.setPlainText("linje 1\nlinje 2");
    EXPECT_EQ(ds.field("MERKNAD").asString(), "linje 1\nlinje 2");
    ds.cancel();
    EXPECT_EQ(edit.toPlainText(), "første");
}

TEST_F(Binders, LabelShowsDisplayText)
{
    QLabel label;
    LabelBinder b(&label, &src, "LANG");
    EXPECT_EQ(label.text(), "[Hansen]");
    ds.next();
    EXPECT_EQ(label.text(), "[Olsen]");
    src.setDataSet(nullptr);
    EXPECT_EQ(label.text(), "");
}

TEST_F(Binders, MissingFieldLeavesTheControlEmptyAndReadOnly)
{
    QLineEdit edit;
    LineEditBinder b(&edit, &src, "FINNESIKKE");
    EXPECT_EQ(edit.text(), "");
    EXPECT_TRUE(edit.isReadOnly());
}

// ---------------------------------------------------------------- edit masks

struct MaskCase {
    const char* mask;
    const char* inputMask;
    const char* shown;   // what the edit shows
    const char* stored;  // what the field gets
};

class EditMasks : public ::testing::TestWithParam<MaskCase> {};

TEST_P(EditMasks, ConvertAndStore)
{
    const MaskCase& c = GetParam();
    const EditMask m = EditMask::parse(c.mask);
    EXPECT_EQ(m.inputMask(), QString::fromUtf8(c.inputMask));
    EXPECT_EQ(m.stored(QString::fromUtf8(c.shown)), QString::fromUtf8(c.stored));
    QLineEdit edit;
    edit.setInputMask(m.inputMask());
    edit.setText(m.shown(QString::fromUtf8(c.stored)));
    EXPECT_EQ(m.stored(edit.displayText()), QString::fromUtf8(c.stored));
}

INSTANTIATE_TEST_SUITE_P(
    Binders, EditMasks,
    ::testing::Values(MaskCase{"99.99.9999", "99.99.9999;_", "17.05.2026", "17.05.2026"},
                      MaskCase{"99.99.9999", "99.99.9999;_", "__.__.____", ""},
                      MaskCase{"00.0;1; ", "00.0; ", "12.5", "12.5"},
                      MaskCase{"0c0\\+0;1; ", "0x0+0; ", "1a2+3", "1a2+3"},
                      MaskCase{">LL", ">AA;_", "AB", "AB"},
                      MaskCase{"000-000;0;_", "000-000;_", "123-45_", "12345"},
                      MaskCase{"", "", "fritt", "fritt"}));

// ---------------------------------------------------------------- numbers typed under a mask

// A number typed key by key into an empty answer under its mask, as the
// laboratory types answers: the whole digits stay whole and the decimals
// stay decimals, with a comma or a point, and the field gets the number as
// written. Shown again, the number stands on the mask's separator.
struct TypedNumberCase {
    const char* mask;
    const char* typed;
    const char* stored;
    const char* shown;   // the edit after the stored value is read back
};

class TypedNumbers : public ::testing::TestWithParam<TypedNumberCase> {};

TEST_P(TypedNumbers, KeepTheirDigitsOnTheirSideOfTheSeparator)
{
    const TypedNumberCase& c = GetParam();
    zv::sys::ScriptedDialogs dialogs;
    zv::sys::ScopedDialogs scoped{dialogs};
    MemDataSet ds;
    ds.addField("SVAR", FieldType::String, 5);
    ds.open();
    ds.append();
    ds.field("SVAR").setValue(QStringLiteral("1.0"));
    ds.post();
    ds.field("SVAR").setEditMask(QString::fromUtf8(c.mask));
    DataSource src;
    src.setDataSet(&ds);
    QLineEdit edit;
    LineEditBinder b(&edit, &src, "SVAR");
    edit.setFocus();
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    edit.home(false);
    QTest::keyClicks(&edit, QString::fromUtf8(c.typed));
    EXPECT_EQ(ds.field("SVAR").asString(), QString::fromUtf8(c.stored));
    ds.post();
    b.refresh();
    EXPECT_EQ(edit.displayText(), QString::fromUtf8(c.shown));
}

INSTANTIATE_TEST_SUITE_P(
    Binders, TypedNumbers,
    ::testing::Values(TypedNumberCase{"00.0;1; ", "7,9", "7.9", " 7.9"},
                      TypedNumberCase{"00.0;1; ", "7.9", "7.9", " 7.9"},
                      TypedNumberCase{"00.0;1; ", "07.9", "07.9", "07.9"},
                      TypedNumberCase{"00.0;1; ", "12,5", "12.5", "12.5"},
                      TypedNumberCase{"00.0;1; ", "125", "12.5", "12.5"},
                      TypedNumberCase{"00.0;1; ", "7,,9", "7.9", " 7.9"},
                      TypedNumberCase{"00.0;1; ", "", "", "  . "},
                      TypedNumberCase{"000.00;1; ", "2,5", "2.5", "  2.5 "},
                      TypedNumberCase{"000.00;1; ", ",25", ".25", "   .25"},
                      TypedNumberCase{"00.00;1; ", "9,8", "9.8", " 9.8 "}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(EditMask, ANumberMaskIsDigitsAroundOneSeparatorThatIsStored)
{
    EXPECT_TRUE(EditMask::parse(QStringLiteral("00.0;1; ")).decimal());
    EXPECT_TRUE(EditMask::parse(QStringLiteral("000,00;1;_")).decimal());
    EXPECT_FALSE(EditMask::parse(QStringLiteral("000;1; ")).decimal());            // no separator
    EXPECT_FALSE(EditMask::parse(QStringLiteral("0c0\\+0;1; ")).decimal());        // letters and an exponent
    EXPECT_FALSE(EditMask::parse(QStringLiteral("99.99.9999")).decimal());         // a date
    EXPECT_FALSE(EditMask::parse(QStringLiteral("00.0;0; ")).decimal());           // separator not stored
    // A stored value the mask has no room for is shown as it stands.
    EXPECT_EQ(EditMask::parse(QStringLiteral("00.0;1; ")).shown(QStringLiteral("123.45")), QStringLiteral("123.45"));
}
