/*
 * A dialog for choosing an analysis set-up and the analyses in it, backed by a TdmEdtOppsett that
 * it creates itself. LoadSetupNames records the trade code and fills the left list. Each change of
 * the current left item refills the right list through the module, using that stored code, so
 * LoadSetupNames must come before ChooseSetup or any choice. OK collects the record ids of the
 * ticked rows into chosen_ and accepts the dialog.
 */
#include "zvBrwOppsett.h"

#include "AnalysisSetups.h"
#include "zvdmEdtOppsett.h"

#include "core/uGlobals.h"

#include "sys/Dialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Column 0 of each analysis row stores the analysis' record id under this role.
constexpr int kTabIdRole = Qt::UserRole;

// Builds a flat list without a root decoration, where focus marks the whole row.
QTreeWidget* List(const char* name, const QStringList& columns)
{
    auto* list = new QTreeWidget;
    list->setObjectName(QString::fromLatin1(name));
    list->setRootIsDecorated(false);
    list->setHeaderLabels(columns);
    list->setAllColumnsShowFocus(true);
    return list;
}

} // namespace

TfrmBrwOppsett::TfrmBrwOppsett(QWidget* parent) : TfrmDlgBase(parent)
{
    setObjectName(QStringLiteral("frmBrwOppsett"));
    setWindowTitle(QStringLiteral("Analyseoppsett"));
    module_ = new TdmEdtOppsett(this);
    module_->DoCreate();
    lvNavn = List("lvNavn", {QStringLiteral("Kode"), QStringLiteral("Tekst")});
    lvAnalyser = List("lvAnalyser", {QStringLiteral("Kode"), QStringLiteral("Analyse"), QStringLiteral("Benevning")});
    auto* layout = new QHBoxLayout(Panel1);
    layout->addWidget(lvNavn, 2);
    layout->addWidget(lvAnalyser, 3);
    connect(lvNavn, &QTreeWidget::currentItemChanged, this, [this] { lvNavnChange(); });
    // Every earlier clicked connection of BitBtn1 is removed, so OK runs only BitBtn1Click, which
    // collects the ticks before it accepts.
    disconnect(BitBtn1, &QPushButton::clicked, nullptr, nullptr);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    resize(720, 420);
}

void TfrmBrwOppsett::LoadSetupNames(const QString& tradeCode)
{
    tradeCode_ = tradeCode;
    const QString trade = module_->TradeText(tradeCode);
    // An empty trade text leaves the earlier caption in place.
    if (!trade.isEmpty())
        setWindowTitle(QStringLiteral("Analyseoppsett for ") + trade);
    lvNavn->clear();
    for (const TSetupNameRow& name : module_->SetupNames())
        lvNavn->addTopLevelItem(new QTreeWidgetItem({name.Code, name.Text}));
    lvNavn->header()->resizeSections(QHeaderView::ResizeToContents);
}

bool TfrmBrwOppsett::ChooseSetup(const QString& code)
{
    for (int i = 0; i < lvNavn->topLevelItemCount(); ++i)
        if (lvNavn->topLevelItem(i)->text(0) == code.trimmed()) {
            lvNavn->setCurrentItem(lvNavn->topLevelItem(i));
            return true;
        }
    return false;
}

void TfrmBrwOppsett::lvNavnChange()
{
    lvAnalyser->clear();
    const QTreeWidgetItem* current = lvNavn->currentItem();
    if (!current)
        return;
    const QString setup = current->text(0);
    QStringList missing;
    // SetupAnalyses adds to missing each code it could not find.
    for (const TSetupAnalysis& a : module_->SetupAnalyses(tradeCode_, setup, &missing)) {
        auto* item = new QTreeWidgetItem({a.Code, a.Text, a.Unit});
        // Every listed analysis starts ticked.
        item->setCheckState(0, Qt::Checked);
        item->setData(0, kTabIdRole, a.TabId);
        lvAnalyser->addTopLevelItem(item);
    }
    lvAnalyser->header()->resizeSections(QHeaderView::ResizeToContents);
    // An analysis the set-up names but the register has lost cannot be
    // added; the user is told once a set-up, not at every move in the list.
    if (!missing.isEmpty() && !toldMissing_.contains(setup)) {
        toldMissing_ << setup;
        zv::sys::Dialogs::current().warning(MissingSetupAnalysesText(setup, missing), windowTitle());
    }
}

void TfrmBrwOppsett::BitBtn1Click()
{
    // The list is rebuilt on each OK, so it holds only this run's ticks, in list order.
    chosen_.clear();
    for (int i = 0; i < lvAnalyser->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lvAnalyser->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            chosen_ << item->data(0, kTabIdRole).toString();
    }
    accept();
}
