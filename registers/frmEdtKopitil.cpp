/*
 * Edits one copy-to entry of an addressee entirely in its constructor: it makes the data module,
 * takes its table as edit table when none is set, and builds a form whose lookup and two check
 * boxes are bound through dsoEdit to the fields KOPITIL, LABDEL and INSPDEL.
 */
#include "frmEdtKopitil.h"

#include "AdrWindowParts.h"
#include "MhvWindowParts.h"
#include "zvdmEdtKopitil.h"

#include "framework/VxDbLookUp.h"

#include "core/zvDmLookup.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/TableDataSet.h"

#include <QCheckBox>
#include <QFormLayout>

TfrmEdtKopitil::TfrmEdtKopitil(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEdtKopitil"));
    setWindowTitle(QStringLiteral("Kopi til"));
    Kind = akAdressat;
    PrimaryKey = QStringLiteral("NMK55");
    auto* module = static_cast<TdmEdtKopitil*>(
        CreateDataModule([](QObject* o) { return new TdmEdtKopitil(o); }, QStringLiteral("dmEdtKopitil")));
    module->DoCreate();
    // The module's table becomes the edit table only when none is set yet; the controls below bind
    // to it through dsoEdit.
    if (!EditTable()) SetEditDataSet(module->tNmk55);

    auto* form = new QFormLayout(pnlClient);
    auto* vxKopitil = AddresseeLookUp(dsoEdit, "vxKopitil", QStringLiteral("KOPITIL"),
                                      QStringLiteral("NAVN#NAVN2#ADRESSE#POSTNR#TELEFON"));
    form->addRow(QStringLiteral("Kopi til:"), NarrowRow(vxKopitil, 90));
    // Each entry gives the box's object name, its bound field and its caption; the captions go
    // through UTF-8 for their Norwegian letters.
    const std::tuple<const char*, const char*, const char*> kBoxes[] = {
        {"cbLabdel", "LABDEL", "Gjelder labdel:"}, {"cbInspdel", "INSPDEL", "Gjelder tilsynsdel:"}};
    for (const auto& [name, field, caption] : kBoxes) {
        auto* box = new QCheckBox;
        box->setObjectName(QString::fromLatin1(name));
        new zv::db::CheckBoxBinder(box, dsoEdit, QString::fromLatin1(field));
        form->addRow(QString::fromUtf8(caption), box);
    }
    resize(600, 260);
}
