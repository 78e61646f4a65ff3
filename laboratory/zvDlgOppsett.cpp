#include "zvDlgOppsett.h"

#include "LabListFields.h"
#include "SeriesCodeTexts.h"
#include "zvdmEdtProver.h"

#include "db/TableDataSet.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>

TfrmDlgOppsett::TfrmDlgOppsett(TdmEdtProver& module, const QString& material, const QString& current,
                               QWidget* parent)
    : TfrmDlgBase(parent), module_(module), material_(material)
{
    setObjectName(QStringLiteral("frmDlgOppsett"));
    setWindowTitle(QStringLiteral("Analyseoppsett"));
    resize(720, 380);
    auto* layout = new QHBoxLayout(Panel1);
    DBLookupListBox1 = new QTreeWidget(Panel1);
    DBLookupListBox1->setObjectName(QStringLiteral("DBLookupListBox1"));
    DBLookupListBox1->setHeaderLabels({QStringLiteral("Kode"), QStringLiteral("Oppsett navn"), QStringLiteral("Materialkode")});
    DBLookupListBox1->setRootIsDecorated(false);
    ListView1 = new QTreeWidget(Panel1);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels({QStringLiteral("Kode"), QStringLiteral("Analyse"), QStringLiteral("Benevning")});
    ListView1->setRootIsDecorated(false);
    layout->addWidget(DBLookupListBox1, 1);
    layout->addWidget(ListView1, 1);
    connect(DBLookupListBox1, &QTreeWidget::currentItemChanged, this, [this] { DataSource1DataChange(); });
    connect(DBLookupListBox1, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
    FillSetups();
    Choose(current);
}

void TfrmDlgOppsett::FillSetups()
{
    module_.FilterSetups(material_);
    zv::db::TableDataSet& t = *module_.tOppsett;
    for (t.first(); !t.eof(); t.next()) {
        auto* item = new QTreeWidgetItem(DBLookupListBox1, {FieldText(t, "OppsettKode"), FieldText(t, "OppsettNavn"),
                                                            FieldText(t, "Materialkode")});
        item->setData(0, Qt::UserRole, FieldText(t, "KODE"));
    }
    DBLookupListBox1->header()->resizeSections(QHeaderView::ResizeToContents);
}

bool TfrmDlgOppsett::Choose(const QString& setup)
{
    for (int i = 0; i < DBLookupListBox1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = DBLookupListBox1->topLevelItem(i);
        if (!setup.trimmed().isEmpty() && item->text(0).trimmed() == setup.trimmed()) {
            DBLookupListBox1->setCurrentItem(item);
            return true;
        }
    }
    return false;
}

QString TfrmDlgOppsett::ChosenSetup() const
{
    const QTreeWidgetItem* item = DBLookupListBox1->currentItem();
    return item ? item->text(0) : QString();
}

QStringList TfrmDlgOppsett::ListedAnalyses() const
{
    QStringList out;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        out << ListView1->topLevelItem(i)->text(0) + QLatin1Char(' ') + ListView1->topLevelItem(i)->text(1);
    return out;
}

// The analyses of the chosen set-up record; a code the analysis register no
// longer has is listed as lost (the sample is told so when the set-up is
// applied, and leaves it out).
void TfrmDlgOppsett::DataSource1DataChange()
{
    ListView1->clear();
    const QTreeWidgetItem* item = DBLookupListBox1->currentItem();
    if (!item)
        return;
    const QString kode = item->data(0, Qt::UserRole).toString();
    QStringList missing;
    for (const QString& code : module_.SetupAnalyses(kode.left(4), kode.mid(4, 2), &missing)) {
        const TAnalysisInfo info = AnalysisInfo(code);
        new QTreeWidgetItem(ListView1, {code, info.Text, info.Unit});
    }
    for (const QString& code : missing)
        new QTreeWidgetItem(ListView1, {code, QStringLiteral("Finnes ikke lenger"), QString()});
    ListView1->header()->resizeSections(QHeaderView::ResizeToContents);
}
