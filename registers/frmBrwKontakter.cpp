/*
 * Sets up the contact log over its module's tNMk10, keyed by NMK102, with rows opening
 * TfrmEdtKontakter. A read-only memo under the grid shows the current entry's MERKNAD, refreshed
 * by UpdateInfoWin whenever the list calls it.
 */
#include "frmBrwKontakter.h"

#include "frmEdtKontakter.h"
#include "zvdmBrwKontakter.h"

#include "framework/ListReadRight.h"

#include "core/FieldText.h"

#include "db/TableDataSet.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmBrwKontakter::TfrmBrwKontakter(QWidget* parent) : TfrmBrowsePanel(parent)
{
    setObjectName(QStringLiteral("frmBrwKontakter"));
    setWindowTitle(QStringLiteral("Kontakter"));
    HelpContext = kHelpContext;
    Kind = akTabell;
    RequireReadRight(*this);
    auto* dm = static_cast<TdmBrwKontakter*>(
        CreateDataModule([](QObject* o) { return new TdmBrwKontakter(o); }, QStringLiteral("dmBrwKontakter")));
    dm->DoCreate();
    SetListDataSet(dm->tNMk10);
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtKontakter(owner); };
    PrimaryKey = QStringLiteral("NMK102");
    auto* layout = new QVBoxLayout(panelUnder);
    mmMerknad = new QPlainTextEdit(panelUnder);
    mmMerknad->setObjectName(QStringLiteral("mmMerknad"));
    // Read-only because the memo only mirrors the current row; changes are made in the record
    // window.
    mmMerknad->setReadOnly(true);
    layout->addWidget(mmMerknad);
}

TdmBrwKontakter* TfrmBrwKontakter::Module() const
{
    return static_cast<TdmBrwKontakter*>(DataModule);
}

void TfrmBrwKontakter::UpdateInfoWin()
{
    const zv::db::TableDataSet* t = ListTable();
    // Without a list table or memo nothing is changed, so the memo keeps its old text.
    if (t && mmMerknad) mmMerknad->setPlainText(ShownText(*t, "MERKNAD"));
}
