/*
 * Builds the window for a trade record. It creates the data module, uses its tNmk50 table as the
 * edit table when none is set, and binds a form on pnlClient: line edits for KODE and TEKST, an
 * inspection-class box stored in DIVERSE, and a lookup for the standard case officer stored in
 * SAKSBEH.
 */
#include "frmEdtBransjer.h"

#include "AdrContactRules.h"
#include "MhvWindowParts.h"
#include "zvdmEdtBransjer.h"

#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/TableDataSet.h"

#include <QFormLayout>
#include <QLineEdit>

TfrmEdtBransjer::TfrmEdtBransjer(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEdtBransjer"));
    setWindowTitle(QStringLiteral("Bransjer"));
    HelpContext = kHelpContext;
    Kind = akTabell;
    PrimaryKey = QStringLiteral("NMK50");
    auto* module = static_cast<TdmEdtBransjer*>(
        CreateDataModule([](QObject* o) { return new TdmEdtBransjer(o); }, QStringLiteral("dmEdtBransjer")));
    module->DoCreate();
    if (!EditTable()) SetEditDataSet(module->tNmk50);

    auto* form = new QFormLayout(pnlClient);
    const std::pair<const char*, const char*> kEdits[] = {{"KODE", "Kode:"}, {"TEKST", "Tekst:"}};
    for (const auto& [field, caption] : kEdits) {
        auto* e = new QLineEdit;
        e->setObjectName(QStringLiteral("dbe") + QString::fromLatin1(field));
        // The binder's extra option is true only for KODE.
        new zv::db::LineEditBinder(e, dsoEdit, QString::fromLatin1(field),
                                   {QLatin1String(field) == QLatin1String("KODE")});
        form->addRow(QString::fromUtf8(caption), e);
    }
    auto* cboKlasse = new TDBVlxComboBox;
    cboKlasse->setObjectName(QStringLiteral("cboTilsynsklasse"));
    // The item texts come from the module's inspection intervals, while the stored values are the
    // texts "1" to "5".
    cboKlasse->SetItems(InspectionClassItems(module->InspectionIntervals()));
    cboKlasse->SetValues({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                          QStringLiteral("5")});
    cboKlasse->Bind(dsoEdit, QStringLiteral("DIVERSE"));
    form->addRow(QStringLiteral("Tilsynsklasse:"), cboKlasse);
    auto* vxSaksbeh = CodeLookUp(dsoEdit, "vxSaksbeh", QStringLiteral("SAKSBEH"), QStringLiteral("I"));
    form->addRow(QStringLiteral("Standard saksbehandler:"), NarrowRow(vxSaksbeh, 90));
    resize(600, 280);
}
