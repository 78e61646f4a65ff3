/*
 * Builds address labels from the addressee that a record names, on top of the generic label
 * dialog. BindDataSource picks the key field for the binding, ReadAddressee reads the addressee
 * through the lookup module, and BuildLabel or LabelsForRows turn it into label text. lastKey_
 * keeps BuildLabel from overwriting a label the user may have edited while the record still names
 * the same addressee. Each entry point binds a new dialog, runs or prints it, and then returns the
 * caller's data set to its record.
 */
#include "uLabelDlg.h"

#include "uHelp.h"

#include "core/zvDmLookup.h"
#include "db/DataSource.h"
#include "db/TableDataSet.h"
#include "sys/Dialogs.h"

using zv::sys::Dialogs;

namespace {

QString FieldValue(const zv::db::DataSet& ds, const QString& name)
{
    const zv::db::Field* f = ds.findField(name);
    return f ? f->asString() : QString();
}

QString Trimmed(const zv::db::TableDataSet& t, const char* name)
{
    return t.field(QString::fromLatin1(name)).asString().trimmed();
}

} // namespace

TfrmLabelDlg::TfrmLabelDlg(QWidget* parent) : TfrmLabelDlgBase(parent) { SetHelpContext(this, 2820); }

bool TfrmLabelDlg::BindDataSource(zv::db::DataSource* source)
{
    zv::db::DataSet* ds = source ? source->dataSet() : nullptr;
    if (!ds) return false;
    const zv::db::Field* kunde = ds->findField(QStringLiteral("KUNDE"));
    const zv::db::Field* rekv = ds->findField(QStringLiteral("REKV"));
    // KUNDE is chosen only when the current record has it filled and REKV only when it holds data,
    // while VIRID is chosen as soon as the field exists; only VIRID makes the look-ups go by
    // internal id.
    if (kunde && !kunde->asString().trimmed().isEmpty()) {
        keyField_ = QStringLiteral("KUNDE");
        byVirid_ = false;
    } else if (rekv && rekv->isData()) {
        keyField_ = QStringLiteral("REKV");
        byVirid_ = false;
    } else if (ds->findField(QStringLiteral("VIRID"))) {
        keyField_ = QStringLiteral("VIRID");
        byVirid_ = true;
    } else {
        Dialogs::current().warning(QStringLiteral("Det finnes ikke \"REKV\" eller \"VIRID\" i tabellen."),
                                   QStringLiteral("Kan ikke bruke etikett-funksjonen"));
        return false;
    }
    // A new binding may use another key field, so the last key is forgotten before the base class
    // builds the label anew.
    lastKey_.reset();
    return TfrmLabelDlgBase::BindDataSource(source);
}

std::optional<TAddresseeLabel> TfrmLabelDlg::ReadAddressee(const QString& key)
{
    // byVirid_ tells the lookup module which addressee table to search; that table is read only
    // after FindAdr has found the key.
    if (!dmLookup || !dmLookup->FindAdr(key, byVirid_)) return std::nullopt;
    const zv::db::TableDataSet& t = dmLookup->AdrTable(byVirid_);
    TAddresseeLabel a;
    a.rekv = Trimmed(t, "REKV");
    a.address = Trimmed(t, "ADRESSE");
    a.postnr = Trimmed(t, "POSTNR");
    a.bransje = Trimmed(t, "BRANSJE");
    a.telefon = Trimmed(t, "TELEFON");
    // The look-ups below move the addressee table: every field is read first.
    dmLookup->AdrLabelName(a.rekv, a.labelName);
    dmLookup->GetPoststed(a.postnr, a.poststed);
    if (!a.bransje.isEmpty()) a.bransjeText = dmLookup->CodeText(QStringLiteral("B"), a.bransje);
    return a;
}

void TfrmLabelDlg::BuildLabel(int labelType)
{
    if (!dataSet_ || keyField_.isEmpty() || !dataSet_->active()) return;
    const QString key = FieldValue(*dataSet_, keyField_);
    // Same key as the label built last: the text shown, edited or not, is left as it is.
    if (lastKey_ && *lastKey_ == key) return;
    const std::optional<TAddresseeLabel> a = ReadAddressee(key);
    if (!a) {
        Dialogs::current().warning(QStringLiteral("Adressaten finnes ikke !"), QStringLiteral("Finnes ikke.."));
        return;
    }
    // The key is remembered only after a successful read, so a missing addressee is looked up
    // again, and warned about again, next time.
    lastKey_ = key;
    SetLabelText(AddresseeLabel(labelType, *a));
}

std::vector<TLabel> TfrmLabelDlg::LabelsForRows(const std::vector<zv::db::Bookmark>& rows)
{
    std::vector<TLabel> labels;
    if (!dataSet_) return labels;
    // The rows are visited without the dialog following them.
    dsoEtiketter->setDataSet(nullptr);
    for (zv::db::Bookmark row : rows) {
        // Bookmarks that are no longer valid are skipped without a warning.
        if (!dataSet_->bookmarkValid(row)) continue;
        dataSet_->gotoBookmark(row);
        if (const std::optional<TAddresseeLabel> a = ReadAddressee(FieldValue(*dataSet_, keyField_)))
            labels.push_back(AddresseeLabel(LabelType(), *a));
        else
            Dialogs::current().warning(QStringLiteral("Adressaten finnes ikke !"), QStringLiteral("Finnes ikke.."));
    }
    dsoEtiketter->setDataSet(dataSet_);
    return labels;
}

void LabelDialog(zv::db::DataSource* source)
{
    TfrmLabelDlg dlg;
    // RestoreRecord runs whether or not binding succeeded; with no data set bound it does nothing.
    if (dlg.BindDataSource(source)) RunLabelDialog(dlg);
    dlg.RestoreRecord();
}

void Labelprint(zv::db::DataSource* source)
{
    TfrmLabelDlg dlg;
    // Prints one copy only when the label built on binding has a first entry with text.
    if (dlg.BindDataSource(source) && !dlg.CurrentLabel().empty() && !dlg.CurrentLabel().front().text.isEmpty())
        dlg.PrintLabel(1);
    dlg.RestoreRecord();
}

void LabelprintMore(zv::db::DataSource* source, const std::vector<zv::db::Bookmark>& marked)
{
    TfrmLabelDlg dlg;
    if (dlg.BindDataSource(source)) {
        const std::vector<TLabel> labels = dlg.LabelsForRows(marked);
        if (!labels.empty()) dlg.PrintLabels(labels, 1);
    }
    dlg.RestoreRecord();
}

bool HasLabelFields(const zv::db::DataSet& dataSet)
{
    for (const char* name : {"REKV", "VIRID", "KUNDE"})
        if (dataSet.findField(QString::fromLatin1(name))) return true;
    return false;
}

bool HasLabelKey(const zv::db::DataSet& dataSet)
{
    if (dataSet.findField(QStringLiteral("VIRID")) || dataSet.findField(QStringLiteral("KUNDE"))) return true;
    const zv::db::Field* rekv = dataSet.findField(QStringLiteral("REKV"));
    // REKV alone counts only when the current record's value is not blank, which needs an open
    // data set with rows.
    return rekv && dataSet.active() && !dataSet.isEmpty() && !rekv->asString().trimmed().isEmpty();
}
