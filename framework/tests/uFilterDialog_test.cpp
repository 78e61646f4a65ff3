// The advanced filter dialog: typed values become literals of the field's type.
#include "framework/uFilterDialog.h"

#include "ListFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

using zv::db::FieldType;

namespace {

TEST(FilterDialogCondition, TypedValuesBecomeLiteralsOfTheFieldsType)
{
    const struct {
        const char* field;
        FieldType type;
        const char* op;
        const char* value;
        const char* condition;
    } cases[] = {
        {"NAVN", FieldType::String, "=", "Berg", "NAVN = \"Berg\""},
        {"NAVN", FieldType::String, "$", "o\"n", "'o\"n' $ NAVN"},
        {"NAVN", FieldType::String, "<>", "\") .OR. (\"", "NAVN <> '\") .OR. (\"'"},
        {"BELOP", FieldType::Float, ">=", "12,5", "BELOP >= 12.5"},
        {"BELOP", FieldType::Float, ">", "tolv", ""},
        {"DATO", FieldType::Date, "<=", "31.12.1999", "DATO <= CTOD(\"31.12.1999\")"},
        {"DATO", FieldType::Date, "=", "", "DATO = CTOD(\"\")"},
        {"DATO", FieldType::Date, "=", "32.01.2000", ""},
        {"AKTIV", FieldType::Boolean, "=", "ja", "AKTIV"},
        {"AKTIV", FieldType::Boolean, "=", "nei", "!AKTIV"},
        {"AKTIV", FieldType::Boolean, "<>", "J", "!AKTIV"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterDialogCondition(QString::fromUtf8(c.field), c.type, QString::fromUtf8(c.op),
                                        QString::fromUtf8(c.value))
                      .toStdString(),
                  c.condition)
            << c.field << " " << c.value;
}

class FilterDialog : public ListFixture {};

TEST_F(FilterDialog, JoinsConditionsWithAndOrOr)
{
    TFilterDialog dlg(*table);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Avansert filter"));
    EXPECT_EQ(dlg.cboField->count(), 5);
    dlg.cboField->setCurrentIndex(dlg.cboField->findData(QStringLiteral("POSTSTED")));
    dlg.eValue->setText(QStringLiteral("Oslo"));
    EXPECT_TRUE(dlg.AddCondition());
    EXPECT_TRUE(dlg.eValue->text().isEmpty());
    dlg.rbOr->setChecked(true);
    dlg.cboField->setCurrentIndex(dlg.cboField->findData(QStringLiteral("BELOP")));
    dlg.cboOperator->setCurrentText(QStringLiteral(">"));
    dlg.eValue->setText(QStringLiteral("x"));
    EXPECT_FALSE(dlg.AddCondition());
    dlg.eValue->setText(QStringLiteral("45"));
    EXPECT_TRUE(dlg.AddCondition());
    EXPECT_EQ(dlg.Expression(), QStringLiteral("POSTSTED = \"Oslo\" .OR. BELOP > 45"));
}

} // namespace
