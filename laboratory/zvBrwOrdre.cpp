/*
 * A panel of laboratory orders docked in an owner window. The constructor takes the owner's Tag
 * and kind through TakeOwnersKind, makes the module, builds the "tilordnet" label and fills it.
 * The label is refreshed from the module's FollowOrder whenever the data source signals a
 * record-level change. TakeOwnersKind is static so that the full order list shares the same rule.
 */
#include "zvBrwOrdre.h"

#include "SampleKind.h"
#include "zvEdtOrdre.h"
#include "zvdmBrwOrdre.h"

#include "framework/ListReadRight.h"

#include "db/DataSource.h"
#include "db/TableDataSet.h"

#include <QLabel>
#include <QVBoxLayout>

TfrmBrwOrdre::TfrmBrwOrdre(QWidget* parent) : TfrmBrowsePanel(parent)
{
    setObjectName(QStringLiteral("frmBrwOrdre"));
    setWindowTitle(QStringLiteral("Ordre"));
    TakeOwnersKind(*this, parent);
    CreateModule();
    CreatePanel();
    FollowRow();
}

// The record kind is the owner's, copied before the module is made.
void TfrmBrwOrdre::TakeOwnersKind(TfrmBrowse& list, QWidget* parent)
{
    // The owner's component Tag is copied onto the list, and OrderKind reads it back.
    SetComponentTag(&list, ComponentTag(parent));
    auto* parentList = qobject_cast<TfrmBrowse*>(parent);
    // A parent that is not a browse list gives the addressees' kind.
    list.Kind = parentList ? parentList->Kind : akAdressat;
    // The read right is required only after the kind is set.
    RequireReadRight(list);
}

TdmBrwOrdre* TfrmBrwOrdre::Module() const
{
    return static_cast<TdmBrwOrdre*>(DataModule);
}

int TfrmBrwOrdre::OrderKind() const
{
    return ComponentTag(this);
}

void TfrmBrwOrdre::CreateModule()
{
    auto* dm = static_cast<TdmBrwOrdre*>(
        CreateDataModule([](QObject* owner) { return new TdmBrwOrdre(owner); }, QStringLiteral("dmBrwOrdre")));
    dm->DoCreate();
    SetListDataSet(dm->tNMkordre);
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtOrdre(owner); };
    PrimaryKey = QStringLiteral("ORDREID");
    connect(dsoBrowse, &zv::db::DataSource::dataChange, this, [this](zv::db::Field* f) {
        // A null field marks a change of the record as a whole, such as a scroll; edits to a
        // single field leave the label as it is.
        if (!f)
            FollowRow();
    });
}

void TfrmBrwOrdre::CreatePanel()
{
    auto* layout = new QVBoxLayout(panelUnder);
    auto* caption = new QLabel(QStringLiteral("Denne ordren er tilordnet:"));
    caption->setObjectName(QStringLiteral("lblTilordnetCaption"));
    lblTilordnet = new QLabel;
    lblTilordnet->setObjectName(QStringLiteral("lblTilordnet"));
    lblTilordnet->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(caption);
    layout->addWidget(lblTilordnet, 1);
}

void TfrmBrwOrdre::FollowRow()
{
    TdmBrwOrdre* dm = Module();
    // Without an active order table, the label keeps its text.
    if (dm && ListTable() && ListTable()->active())
        lblTilordnet->setText(dm->FollowOrder());
}

QString TfrmBrwOrdre::AssignmentText() const
{
    return lblTilordnet->text();
}
