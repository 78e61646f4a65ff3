/*
 * Builds the list and record windows of two code registers, reply texts and events. Each window
 * gets its own data module, and that module's tNmk50 table is what gets listed or edited. A list
 * opens its record window through EditFormClass, and both are keyed on NMK50. The record windows
 * lay out line edits bound to the table's fields. The reply-text window also checks that its code
 * is a four-digit position before the base validation runs.
 */
#include "zvSvarTekster.h"

#include "LabWindowParts.h"
#include "zvdmSvarTekster.h"

#include "framework/ListReadRight.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/GridModel.h"
#include "db/TableDataSet.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Creates the module through the list's CreateDataModule under the given name, then runs DoCreate
// before its tables are used; the cast relies on the factory building a Module.
template <class Module>
Module* MakeModule(TfrmBrowse& list, const char* name)
{
    auto* dm = static_cast<Module*>(
        list.CreateDataModule([](QObject* o) { return new Module(o); }, QString::fromLatin1(name)));
    dm->DoCreate();
    return dm;
}

// Same as the list version, except that the first module made for a window also becomes its edited
// data set; later modules leave EditTable as it is.
template <class Module>
Module* MakeModule(TfrmEdit& window, const char* name)
{
    auto* dm = static_cast<Module*>(
        window.CreateDataModule([](QObject* o) { return new Module(o); }, QString::fromLatin1(name)));
    dm->DoCreate();
    if (!window.EditTable()) window.SetEditDataSet(dm->tNmk50);
    return dm;
}

// A line edit bound to a field of source, with upper handed to the binder; a maxLength of zero or
// less keeps QLineEdit's own limit.
QLineEdit* Edit(zv::db::DataSource* source, const char* name, const char* field, int maxLength, bool upper = false)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    new zv::db::LineEditBinder(e, source, QString::fromLatin1(field), {upper});
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

} // namespace

// ---------------------------------------------------------------- reply texts

TfrmBrwSvarTekster::TfrmBrwSvarTekster(QWidget* parent) : TfrmBrowse(parent)
{
    setObjectName(QStringLiteral("frmBrwSvarTekster"));
    setWindowTitle(QStringLiteral("Svartekster"));
    Kind = akLab;
    RequireReadRight(*this);
    SetListDataSet(MakeModule<TdmBrwSvarTekster>(*this, "dmBrwSvarTekster")->tNmk50);
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtSvarTekster(owner); };
    PrimaryKey = QStringLiteral("NMK50");
    resize(760, 420);
}

TfrmEdtSvarTekster::TfrmEdtSvarTekster(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEdtSvarTekster"));
    setWindowTitle(QStringLiteral("Svartekster"));
    Kind = akLab;
    PrimaryKey = QStringLiteral("NMK50");
    MakeModule<TdmEdtSvarTekster>(*this, "dmEdtSvarTekster");
    auto* form = new QFormLayout(pnlClient);
    auto* rule = new QLabel(QStringLiteral("Posisjon YX (Linje/Kolonne) med  ledende null (eks. 0423):"));
    rule->setObjectName(QStringLiteral("lblKode"));
    form->addRow(rule);
    QLineEdit* kode = Edit(dsoEdit, "dbeKode", "KODE", 4);
    // The validator lets partial input such as "04" be typed; Validate is what demands all four
    // digits.
    kode->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), kode));
    form->addRow(QString(), FixedWidthRow(kode, 70));
    auto* text = new QWidget;
    auto* row = new QHBoxLayout(text);
    row->setContentsMargins(0, 0, 0, 0);
    // Text and miscellaneous share one row with stretch 1 each, so they split the width evenly.
    row->addWidget(Edit(dsoEdit, "dbeTekst", "TEKST", 30), 1);
    row->addWidget(Edit(dsoEdit, "dbeDiverse", "DIVERSE", 30), 1);
    form->addRow(QStringLiteral("Tekst:"), text);
    form->addRow(QStringLiteral("Font:"), FixedWidthRow(Edit(dsoEdit, "dbePlsu", "PLSU", 12), 140));
    auto* zor = new QCheckBox(QStringLiteral("Benyttes kun av ZOR"));
    zor->setObjectName(QStringLiteral("cbKorttekst"));
    new zv::db::CheckBoxBinder(zor, dsoEdit, QStringLiteral("KORTTEKST"));
    form->addRow(QString(), zor);
    resize(620, 220);
}

bool TfrmEdtSvarTekster::Validate()
{
    static const QRegularExpression position(QStringLiteral("^\\d{4}$"));
    const zv::db::TableDataSet* t = EditTable();
    const QString code = t ? t->field(QStringLiteral("KODE")).asString().trimmed() : QString();
    if (!position.match(code).hasMatch()) {
        ErrorText = QStringLiteral("Posisjonen skrives med fire siffer, linje og kolonne med ledende null (eks. 0423).");
        return false;
    }
    return TfrmEdit::Validate();
}

// ---------------------------------------------------------------- events

TfrmBrwHendelser::TfrmBrwHendelser(QWidget* parent) : TfrmBrowse(parent)
{
    setObjectName(QStringLiteral("frmBrwHendelser"));
    setWindowTitle(QStringLiteral("Hendelser"));
    Kind = akLab;
    RequireReadRight(*this);
    SetListDataSet(MakeModule<TdmBrwHendelser>(*this, "dmBrwHendelser")->tNmk50);
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtHendelser(owner); };
    PrimaryKey = QStringLiteral("NMK50");
    resize(520, 380);
}

TfrmEdtHendelser::TfrmEdtHendelser(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEdtHendelser"));
    setWindowTitle(QStringLiteral("Hendelser"));
    Kind = akTabell;
    PrimaryKey = QStringLiteral("NMK50");
    MakeModule<TdmEdtHendelser>(*this, "dmEdtHendelser");
    auto* layout = new QVBoxLayout(pnlClient);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    // The event code gets the binder's upper option and at most six characters.
    form->addRow(QStringLiteral("Kode:"), FixedWidthRow(Edit(dsoEdit, "dbeKode", "KODE", 6, true), 90));
    form->addRow(QStringLiteral("Tekst:"), Edit(dsoEdit, "dbeTekst", "TEKST", 30));
    QPlainTextEdit* memo = nullptr;
    layout->addWidget(MemoGroup(dsoEdit, QStringLiteral("Merknader"), QStringLiteral("MERKNAD"), memo), 1);
    resize(520, 360);
}
