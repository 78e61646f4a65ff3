#include "zvTsnLabEUKODE.h"

#include "LabTextFile.h"
#include "zvdmTsnLabEUKODE.h"

#include "framework/uGauge.h"

#include "core/ServerWork.h"
#include "core/uGlobals.h"

#include "sys/Dialogs.h"
#include "sys/Folders.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

using zv::sys::Dialogs;

namespace {

const QString kMimeType = QStringLiteral("application/x-zorvo-materialkoder");
const QString kFromUnassigned = QStringLiteral("ukonverterte");
const QString kFromAssigned = QStringLiteral("konverterte");

constexpr int kLevelRole = Qt::UserRole;
constexpr int kCodeRole = Qt::UserRole + 1;

QWidget* Titled(const QString& title, QWidget* content)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(title);
    label->setStyleSheet(QStringLiteral("font-weight: bold"));
    layout->addWidget(label);
    layout->addWidget(content, 1);
    return box;
}

// A progress window over the steps of a long read or write.
class TStepGauge {
public:
    TStepGauge(QWidget* parent, const QString& caption) : gauge_(parent)
    {
        gauge_.setWindowTitle(caption);
        gauge_.Label1->setText(caption);
    }
    void Step(int done, int total)
    {
        if (!gauge_.isVisible())
            gauge_.show();
        gauge_.SetPercent(total > 0 ? 100 * done / total : 100);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    TfrmGauge gauge_;
};

} // namespace

// ---------------------------------------------------------------- the lists

TEuDragTree::TEuDragTree(const char* name, const QString& dragSource, QWidget* parent)
    : QTreeWidget(parent), source_(dragSource)
{
    setObjectName(QString::fromLatin1(name));
    setRootIsDecorated(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(!source_.isEmpty());
    setAcceptDrops(true);
    setDragDropMode(source_.isEmpty() ? QAbstractItemView::DropOnly : QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
}

QStringList TEuDragTree::mimeTypes() const
{
    return {kMimeType};
}

QMimeData* TEuDragTree::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    QStringList lines{source_};
    for (const QTreeWidgetItem* item : items)
        lines << item->text(kCodeColumn);
    auto* data = new QMimeData;
    data->setData(kMimeType, lines.join(QLatin1Char('\n')).toUtf8());
    return data;
}

bool TEuDragTree::Accepts(QDropEvent* event, QTreeWidgetItem** target, QString* from, QStringList* codes) const
{
    if (!event->mimeData() || !event->mimeData()->hasFormat(kMimeType))
        return false;
    QStringList lines = QString::fromUtf8(event->mimeData()->data(kMimeType)).split(QLatin1Char('\n'));
    *from = lines.takeFirst();
    *codes = lines;
    *target = itemAt(event->position().toPoint());
    return AcceptsDrop && AcceptsDrop(*target, *from);
}

void TEuDragTree::dragEnterEvent(QDragEnterEvent* event)
{
    // Any of the window's drags may enter; the place it moves over decides.
    if (event->mimeData() && event->mimeData()->hasFormat(kMimeType))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TEuDragTree::dragMoveEvent(QDragMoveEvent* event)
{
    QTreeWidgetItem* target = nullptr;
    QString from;
    QStringList codes;
    if (Accepts(event, &target, &from, &codes))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TEuDragTree::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem* target = nullptr;
    QString from;
    QStringList codes;
    if (Accepts(event, &target, &from, &codes) && OnDrop && OnDrop(target, from, codes))
        event->acceptProposedAction();
    else
        event->ignore();
}

// ---------------------------------------------------------------- the window

TfrmTsnLabEUKODE::TfrmTsnLabEUKODE(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTsnLabEUKODE"));
    setWindowTitle(QStringLiteral("Konvertering EUKODE"));
    module_ = new TdmTsnLabEUKODE(this);
    module_->DoCreate();
    CreateControls();
    LoadTree();
    LoadMaterials();
    resize(980, 640);
}

TfrmTsnLabEUKODE::~TfrmTsnLabEUKODE() = default;

void TfrmTsnLabEUKODE::CreateControls()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    acAvbryt = ToolBar1->addAction(QStringLiteral("&Avbryt og lukk"), this, &QDialog::reject);
    acAvbryt->setObjectName(QStringLiteral("acAvbryt"));
    acLagre = ToolBar1->addAction(QStringLiteral("Lagre konvertering og lukk"), this, [this] { SaveAndClose(); });
    acLagre->setObjectName(QStringLiteral("acLagre"));

    tvEU = new TEuDragTree("tvEU", QString());
    tvEU->setHeaderHidden(true);
    tvEU->setRootIsDecorated(true);
    tvEU->setSelectionMode(QAbstractItemView::SingleSelection);
    lvKonverterte = new TEuDragTree("lvKonverterte", kFromAssigned);
    lvKonverterte->setHeaderLabels({QStringLiteral("Kode"), QStringLiteral("Materiale"), QStringLiteral("EUKode")});
    lvMaterialer = new TEuDragTree("lvMaterialer", kFromUnassigned);
    lvMaterialer->setHeaderLabels({QStringLiteral("Kode"), QStringLiteral("Materiale")});
    lvMaterialer->setAcceptDrops(false);

    acFjern = new QAction(QStringLiteral("&Fjern"), this);
    acFjern->setObjectName(QStringLiteral("acFjern"));
    acFjern->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    acFjern->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(acFjern, &QAction::triggered, this, [this] { RemoveCurrent(); });
    lvKonverterte->addAction(acFjern);
    lvKonverterte->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvKonverterte, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(acFjern);
        menu.exec(lvKonverterte->viewport()->mapToGlobal(at));
    });

    tvEU->AcceptsDrop = [](QTreeWidgetItem* target, const QString& from) {
        return from == kFromAssigned && target && target->data(0, kLevelRole).toInt() == 1;
    };
    tvEU->OnDrop = [this](QTreeWidgetItem* target, const QString&, const QStringList& codes) {
        return DropOnNode(target, codes);
    };
    lvKonverterte->AcceptsDrop = [this](QTreeWidgetItem*, const QString& from) {
        return from == kFromUnassigned && !SelectedEuCode().isEmpty();
    };
    lvKonverterte->OnDrop = [this](QTreeWidgetItem*, const QString&, const QStringList& codes) {
        return DropOnAssigned(codes);
    };
    connect(tvEU, &QTreeWidget::currentItemChanged, this, [this] { ShowAssigned(); });

    auto* right = new QSplitter(Qt::Vertical);
    right->addWidget(Titled(QStringLiteral("Konverterte materialkoder"), lvKonverterte));
    right->addWidget(Titled(QStringLiteral("Liste over materialer som ikke er konverterte"), lvMaterialer));
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(Titled(QStringLiteral("EU-koder"), tvEU));
    split->addWidget(right);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    auto* status = new QStatusBar(this);
    lblKonverterte = new QLabel;
    lblKonverterte->setObjectName(QStringLiteral("lblKonverterte"));
    lblGjenvarende = new QLabel;
    lblGjenvarende->setObjectName(QStringLiteral("lblGjenvarende"));
    status->addWidget(lblKonverterte);
    status->addWidget(lblGjenvarende);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(split, 1);
    layout->addWidget(status);
}

void TfrmTsnLabEUKODE::LoadTree()
{
    // A text file, not a table: in server mode the station's own copy.
    const QString folder = StationFileFolder(module_->GetDataPath());
    const QString file = zv::sys::Folders::findFile(folder, QStringLiteral("eukode.txt"));
    QFile in(file);
    if (file.isEmpty() || !in.open(QIODevice::ReadOnly)) {
        Dialogs::current().message(QStringLiteral("Finner ikke EU-kodene (eukode.txt) i dataområdet ") + folder
                                   + StationFileText(QStringLiteral("eukode.txt")));
        return;
    }
    tree_ = ParseEuCodeTree(DecodeTextFile(in.readAll()));
    QTreeWidgetItem* heading = nullptr;
    for (const TEuCodeNode& node : tree_.Nodes) {
        auto* item = new QTreeWidgetItem({node.Text});
        item->setData(0, kLevelRole, node.Level);
        item->setData(0, kCodeRole, node.Code);
        if (node.Level == 0 || !heading) {
            tvEU->addTopLevelItem(item);
            if (node.Level == 0)
                heading = item;
        } else {
            heading->addChild(item);
        }
    }
    tvEU->expandAll();
}

void TfrmTsnLabEUKODE::LoadMaterials()
{
    TStepGauge gauge(this, QStringLiteral("Leser inn materialkoder"));
    assignment_ = std::make_unique<TEuCodeAssignment>(
        module_->Materials([&gauge](int done, int total) { gauge.Step(done, total); }));
    ShowUnassigned();
    ShowAssigned();
}

QString TfrmTsnLabEUKODE::SelectedEuCode() const
{
    const QTreeWidgetItem* item = tvEU->currentItem();
    return item && item->data(0, kLevelRole).toInt() == 1 ? item->data(0, kCodeRole).toString() : QString();
}

void TfrmTsnLabEUKODE::ShowUnassigned()
{
    lvMaterialer->clear();
    for (const TEuMaterial& m : assignment_->Unassigned())
        lvMaterialer->addTopLevelItem(new QTreeWidgetItem({m.Code, m.Text}));
    lvMaterialer->header()->resizeSections(QHeaderView::ResizeToContents);
    UpdateStatus();
}

void TfrmTsnLabEUKODE::ShowAssigned()
{
    lvKonverterte->clear();
    const QString euCode = SelectedEuCode();
    if (!euCode.isEmpty())
        for (const TEuCodePair& p : assignment_->PairsOf(euCode)) {
            const TEuMaterial m = assignment_->Material(p.Material);
            lvKonverterte->addTopLevelItem(new QTreeWidgetItem({m.Code.isEmpty() ? p.Material : m.Code, m.Text, p.EuCode}));
        }
    lvKonverterte->header()->resizeSections(QHeaderView::ResizeToContents);
    UpdateStatus();
}

bool TfrmTsnLabEUKODE::DropOnAssigned(const QStringList& codes)
{
    const QString euCode = SelectedEuCode();
    if (euCode.isEmpty() || codes.isEmpty())
        return false;
    assignment_->Assign(euCode, codes);
    ShowUnassigned();
    ShowAssigned();
    return true;
}

bool TfrmTsnLabEUKODE::DropOnNode(QTreeWidgetItem* node, const QStringList& codes)
{
    try {
        if (!node || node->data(0, kLevelRole).toInt() != 1 || codes.isEmpty())
            return false;
        assignment_->Move(codes, node->data(0, kCodeRole).toString());
        ShowAssigned();
        return true;
    } catch (const std::exception& e) {
        Dialogs::current().error(QString::fromUtf8(e.what()));
        return false;
    }
}

void TfrmTsnLabEUKODE::RemoveCurrent()
{
    const QTreeWidgetItem* item = lvKonverterte->currentItem();
    if (!item)
        return;
    assignment_->Remove(item->text(TEuDragTree::kCodeColumn));
    ShowUnassigned();
    ShowAssigned();
}

void TfrmTsnLabEUKODE::UpdateStatus()
{
    if (!assignment_)
        return;
    lblKonverterte->setText(QStringLiteral("Antall konverterte koder: ") + QString::number(assignment_->Pairs().size()));
    lblGjenvarende->setText(QStringLiteral("Antall gjenværende: ") + QString::number(assignment_->Unassigned().size()));
}

QString TfrmTsnLabEUKODE::StatusText() const
{
    return lblKonverterte->text() + QLatin1Char('|') + lblGjenvarende->text();
}

bool TfrmTsnLabEUKODE::SaveAndClose()
{
    if (!Dialogs::current().yesNo(QStringLiteral("Er du sikker"), QStringLiteral("Lagre konvertering")))
        return false;
    TStepGauge gauge(this, QStringLiteral("Skriver inn EUKoder"));
    try {
        written_ = module_->WriteEuCodes(assignment_->ToWrite(), [&gauge](int done, int total) { gauge.Step(done, total); });
    } catch (const std::exception& e) {
        Dialogs::current().error(QStringLiteral("EU-kodene ble ikke skrevet ferdig:\r") + QString::fromUtf8(e.what()));
        return false;
    }
    accept();
    return true;
}
