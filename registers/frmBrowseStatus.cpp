/*
 * Builds the status list and the details shown under its grid. Both public ways in go through the
 * private constructor: it creates the data module, opens it either plainly or on the newest
 * approval, and hands tNmk12 to the list. It also installs the record window and a cell colouring
 * from StatusCellColour, then lays out two labels below the grid. UpdateInfoWin refills those
 * labels from the current row. PrepareSearchLookUp binds the search edit to a lookup table chosen
 * by the search label's text.
 */
#include "frmBrowseStatus.h"

#include "frmEditStatus.h"
#include "zvdmBrowseStatus.h"

#include "ListCellColours.h"

#include "framework/ListReadRight.h"
#include "framework/LookUpSettings.h"

#include "core/FieldText.h"
#include "core/zvDmLookup.h"

#include "db/TableDataSet.h"

#include <QFormLayout>
#include <QLabel>

#include <QTableView>

// Delegates with TOpening::Plain, so only ByApprovalEnd reaches the other way of opening the
// module.
TfrmBrowseStatus::TfrmBrowseStatus(QWidget* parent) : TfrmBrowseStatus(parent, TOpening::Plain) {}

TfrmBrowseStatus* TfrmBrowseStatus::ByApprovalEnd(QWidget* parent)
{
    return new TfrmBrowseStatus(parent, TOpening::ByApprovalEnd);
}

TfrmBrowseStatus::TfrmBrowseStatus(QWidget* parent, TOpening opening) : TfrmBrowsePanel(parent)
{
    setObjectName(QStringLiteral("frmBrowseStatus"));
    setWindowTitle(QStringLiteral("Status"));
    Kind = akBedrift;
    RequireReadRight(*this);
    auto* dm = static_cast<TdmBrowseStatus*>(
        CreateDataModule([](QObject* o) { return new TdmBrowseStatus(o); }, QStringLiteral("dmBrowseStatusX")));
    // Only one of the two opening calls runs, and it runs before SetListDataSet, so the list
    // always receives a module that has already been opened.
    if (opening == TOpening::ByApprovalEnd)
        dm->OpenOnNewestApproval();
    else
        dm->DoCreate();
    SetListDataSet(dm->tNmk12);
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEditStatus(owner); };
    PrimaryKey = QStringLiteral("NMK12");
    // The colouring delegate is installed only when a child grid named dbgBrowse is found; without
    // one the grid paints with its defaults.
    if (auto* grid = findChild<QTableView*>(QStringLiteral("dbgBrowse")))
        grid->setItemDelegate(new TCellColourDelegate(
            this, [](const QString& f, const TCellColourDelegate::Value& v) { return TCellLook{StatusCellColour(f, v)}; }));

    auto* form = new QFormLayout(panelUnder);
    lblVirksomhet = new QLabel(panelUnder);
    // Plain text, so field contents that look like markup are shown as typed.
    lblVirksomhet->setTextFormat(Qt::PlainText);
    lblVirksomhet->setObjectName(QStringLiteral("lblVirksomhet"));
    lblGrunnlag = new QLabel(panelUnder);
    lblGrunnlag->setTextFormat(Qt::PlainText);
    lblGrunnlag->setObjectName(QStringLiteral("lblGrunnlag"));
    lblGrunnlag->setWordWrap(true);
    form->addRow(QStringLiteral("Virksomhet:"), lblVirksomhet);
    form->addRow(QStringLiteral("Grunnlag:"), lblGrunnlag);
}

TdmBrowseStatus* TfrmBrowseStatus::Module() const
{
    return static_cast<TdmBrowseStatus*>(DataModule);
}

void TfrmBrowseStatus::UpdateInfoWin()
{
    const zv::db::TableDataSet* t = ListTable();
    // Returns without touching the labels when there is no list table or the labels do not exist
    // yet.
    if (!t || !lblVirksomhet) return;
    QString name;
    const QString rekv = ShownText(*t, "REKV");
    // A blank or whitespace-only REKV skips the lookup and leaves the name empty, so the label is
    // cleared rather than keeping the previous business.
    if (!rekv.trimmed().isEmpty()) AdrName(rekv, false, name);
    lblVirksomhet->setText(name);
    lblGrunnlag->setText(ShownText(*t, "MERKNAD"));
}

void TfrmBrowseStatus::PrepareSearchLookUp(TVxLookUp& edit)
{
    if (!dmLookup) return;
    // The label is upper-cased before the comparison, so "Saksbehandler:" also matches; any other
    // label, or a missing dmLookup, leaves the edit unchanged.
    const QString label = lblSok->text().toUpper();
    if (label == QLatin1String("SAKSBEHANDLER:")) SetLookUp(edit, {dmLookup->tSaksbeh, "KODE", "KODE", "I", "T"});
    else if (label == QLatin1String("REKV:")) SetLookUp(edit, {dmLookup->tNMkadr, "REKV", "REKV", "", "", "NMKADR2"});
}
