/*
 * The list and record windows of the language elements. Each makes its own TdmBrwLangElements
 * module under its own name over tNmkLang, and the list opens the record window through
 * EditFormClass.
 */
#include "zvLangElements.h"

#include "LabListFields.h"
#include "LabWindowParts.h"
#include "zvdmLangElements.h"

#include "framework/ListReadRight.h"

#include "db/DataSource.h"
#include "db/TableDataSet.h"

#include <QFormLayout>
#include <QLineEdit>

TfrmBrwLangElements::TfrmBrwLangElements(QWidget* parent) : TfrmBrowse(parent)
{
    setObjectName(QStringLiteral("frmBrwLangElements"));
    setWindowTitle(QStringLiteral("Språkelemeter"));
    Kind = akLab;
    RequireReadRight(*this);
    auto* dm = static_cast<TdmBrwLangElements*>(
        CreateDataModule([](QObject* o) { return new TdmBrwLangElements(o); }, QStringLiteral("dmBrwLangElements")));
    dm->DoCreate();
    SetListDataSet(dm->tNmkLang);
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtLangElement(owner); };
    PrimaryKey = QStringLiteral("NMKLANG");
    resize(820, 420);
}

TfrmEdtLangElement::TfrmEdtLangElement(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEdtLangElement"));
    setWindowTitle(QStringLiteral("Språkelement"));
    Kind = akLab;
    PrimaryKey = QStringLiteral("NMKLANG");
    auto* dm = static_cast<TdmBrwLangElements*>(
        CreateDataModule([](QObject* o) { return new TdmBrwLangElements(o); }, QStringLiteral("dmEdtLangElement")));
    dm->DoCreate();
    // The module's table is used only when no edit table is set by this point. Otherwise the
    // module is still made and opened, but its table is left unused.
    if (!EditTable()) SetEditDataSet(dm->tNmkLang);
    auto* form = new QFormLayout(pnlClient);
    QLineEdit* lang = BoundEdit(dsoEdit, "dbeLang", QStringLiteral("LANG"));
    // One character, the language letter of the row.
    lang->setMaxLength(1);
    form->addRow(QStringLiteral("Språk:"), FixedWidthRow(lang, 40));
    QLineEdit* fra = BoundEdit(dsoEdit, "dbeFratext", QStringLiteral("FRATEXT"));
    fra->setMaxLength(70);
    form->addRow(QStringLiteral("Norsk tekst:"), fra);
    QLineEdit* til = BoundEdit(dsoEdit, "dbeTiltext", QStringLiteral("TILTEXT"));
    til->setMaxLength(70);
    form->addRow(QStringLiteral("Oversettelse:"), til);
    resize(700, 180);
}

// The letter finds a translation by language letter and Norwegian text.
bool TfrmEdtLangElement::Validate()
{
    // The text is set before the check so it is in place whenever false is returned. LANG and
    // FRATEXT must both be non-blank after trimming, while TILTEXT may stay empty.
    ErrorText = QStringLiteral("Du må fylle ut:\rSpråk \rog Norsk tekst");
    return !RecordText(EditTable(), "LANG").trimmed().isEmpty() && !RecordText(EditTable(), "FRATEXT").trimmed().isEmpty();
}
