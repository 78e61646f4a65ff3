/*
 * The list of online clients, their record window and a dialog of checked mail addresses. Under
 * the list, the current row's MERKNAD is shown read-only. The action "&Valider epost" asks the
 * list's module to check the addresses and, when that succeeds, opens the dialog modally with the
 * result. The dialog lists the approved addresses with check boxes beside the faulty ones, and
 * copies a line for each checked approved address to the clipboard.
 */
#include "zvOnline.h"

#include "LabListFields.h"
#include "LabWindowParts.h"
#include "zvdmOnline.h"

#include "framework/ListReadRight.h"
#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"

#include "core/uGlobals.h"
#include "core/uTraceList.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/TableDataSet.h"
#include "sys/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

// ---------------------------------------------------------------- the list

TfrmBrwOnline::TfrmBrwOnline(QWidget* parent) : TfrmBrowsePanel(parent)
{
    setObjectName(QStringLiteral("frmBrwOnline"));
    setWindowTitle(QStringLiteral("Oppdragsgivere online"));
    Kind = akLab;
    RequireReadRight(*this);
    auto* dm = static_cast<TdmBrwOnline*>(
        CreateDataModule([](QObject* o) { return new TdmBrwOnline(o); }, QStringLiteral("dmBrwOnline")));
    dm->DoCreate();
    SetListDataSet(dm->tNMk57);
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtOnline(owner); };
    PrimaryKey = QStringLiteral("NMK57");

    auto* layout = new QVBoxLayout(panelUnder);
    layout->setContentsMargins(0, 0, 0, 0);
    mmMerknad = new QPlainTextEdit(panelUnder);
    mmMerknad->setObjectName(QStringLiteral("mmMerknad"));
    (new zv::db::PlainTextBinder(mmMerknad, dsoBrowse, QStringLiteral("MERKNAD")))->setReadOnly(true);
    layout->addWidget(mmMerknad);

    acValidMail = new QAction(QStringLiteral("&Valider epost"), this);
    acValidMail->setObjectName(QStringLiteral("acValidMail"));
    addAction(acValidMail);
    // The action is added to the toolbar and the menu only where the list has them.
    if (QToolBar* bar = ListToolBar()) bar->addAction(acValidMail);
    if (QMenuBar* menu = ListMenu()) menu->addAction(acValidMail);
    connect(acValidMail, &QAction::triggered, this, [this] { ValidateMail(); });
    resize(640, 420);
}

void TfrmBrwOnline::ValidateMail()
{
    TOnlineAddressCheck check;
    // A failure is traced and shown to the user, and no dialog opens.
    try {
        check = static_cast<TdmBrwOnline*>(DataModule)->CheckMailAddresses();
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Valider epost"), e);
        zv::sys::Dialogs::current().error(QStringLiteral("Kunne ikke lese epostadressene:\r") + QString::fromUtf8(e.what()),
                                          QStringLiteral("Valider epost"));
        return;
    }
    TfrmDlgOnlineAddr dlg(check, this);
    dlg.exec();
}

// ---------------------------------------------------------------- the record window

TfrmEdtOnline::TfrmEdtOnline(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEdtOnline"));
    setWindowTitle(QStringLiteral("Oppdragsgiver online"));
    Kind = akLab;
    PrimaryKey = QStringLiteral("NMK57");
    auto* module = static_cast<TdmEdtOnline*>(
        CreateDataModule([](QObject* o) { return new TdmEdtOnline(o); }, QStringLiteral("dmEdtOnline")));
    module->DoCreate();
    if (!EditTable()) SetEditDataSet(module->tNMk57);

    auto* layout = new QVBoxLayout(pnlClient);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    // The client is reached through its addressee, whose code it keeps.
    auto* rekvRow = new QWidget;
    // The client's addressee is shown but cannot be changed here.
    TVxDbLookUp* edRekv = AddresseeCodeLookUp(rekvRow, dsoEdit, "edRekv", QStringLiteral("REKV"));
    edRekv->setEnabled(false);
    // The row has no layout, so its height is taken from the lookup's own height plus 4.
    rekvRow->setMinimumHeight(edRekv->height() + 4);
    form->addRow(QStringLiteral("Labkunde:"), rekvRow);
    auto* dato = new TDBVlxKalDLG;
    dato->setObjectName(QStringLiteral("dbeDato"));
    dato->Bind(dsoEdit, QStringLiteral("DATO"));
    form->addRow(QStringLiteral("Sist sendt data:"), FixedWidthRow(dato, 110));
    form->addRow(QStringLiteral("Metode for dataoverføring:"),
                 FixedWidthRow(PairCombo(dsoEdit, "cbType", QStringLiteral("TYPE"), OnlineTransferTypes()), 160));
    auto* adresse = BoundEdit(dsoEdit, "dbeAdresse", QStringLiteral("ADRESSE"));
    adresse->setMaxLength(40);
    form->addRow(QStringLiteral("Adresse/sted:"), adresse);
    // Each check box is bound to the field at the same index, e.g. "Send ved kopitil" to KOPIER.
    const std::pair<const char*, const char*> kBoxes[] = {{"cbKopier", "KOPIER"}, {"cbEkstern", "EKSTERN"}};
    const QString kCaptions[] = {QStringLiteral("Send ved kopitil"), QStringLiteral("Sende ZOR_DATA.ZOR")};
    for (int i = 0; i < 2; ++i) {
        auto* box = new QCheckBox(kCaptions[i]);
        box->setObjectName(QString::fromLatin1(kBoxes[i].first));
        new zv::db::CheckBoxBinder(box, dsoEdit, QString::fromLatin1(kBoxes[i].second));
        form->addRow(QString(), box);
    }
    QPlainTextEdit* memo = nullptr;
    layout->addWidget(MemoGroup(dsoEdit, QStringLiteral(" Epostadresser/Merknader "), QStringLiteral("MERKNAD"), memo), 1);
    resize(560, 440);
}

// ---------------------------------------------------------------- the address dialog

namespace {

QTreeWidget* AddressList(const char* name)
{
    auto* list = new QTreeWidget;
    list->setObjectName(QString::fromLatin1(name));
    list->setHeaderLabels({QStringLiteral("Navn"), QStringLiteral("Adresse")});
    list->setRootIsDecorated(false);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return list;
}

} // namespace

TfrmDlgOnlineAddr::TfrmDlgOnlineAddr(const TOnlineAddressCheck& check, QWidget* parent)
    : TfrmDlgBase(parent), check_(check)
{
    setObjectName(QStringLiteral("frmDlgOnlineAddr"));
    setWindowTitle(QStringLiteral("Validerte epostadresser"));
    auto* layout = new QVBoxLayout(Panel1);
    auto* lists = new QHBoxLayout;
    layout->addLayout(lists, 1);
    const auto group = [&](const QString& title, QTreeWidget* list) {
        auto* box = new QGroupBox(title);
        (new QVBoxLayout(box))->addWidget(list);
        lists->addWidget(box, 1);
    };
    lvOk = AddressList("lvOk");
    lvFeil = AddressList("lvFeil");
    group(QStringLiteral("Godkjente adresser"), lvOk);
    group(QStringLiteral("Adresser med feil"), lvFeil);
    for (const TOnlineAddress& a : check_.Approved) {
        auto* item = new QTreeWidgetItem(lvOk, {a.Name, a.Address});
        // Every approved address starts checked, so a copy takes all of them until some are
        // unchecked. The faulty ones get no check box.
        item->setCheckState(0, Qt::Checked);
    }
    for (const TOnlineAddress& a : check_.Faulty) new QTreeWidgetItem(lvFeil, {a.Name, a.Address});
    auto* copy = new QPushButton(QStringLiteral("Kopier til utklippstavle"));
    copy->setObjectName(QStringLiteral("btnKopier"));
    connect(copy, &QPushButton::clicked, this, [this] { CopyToClipboard(); });
    auto* row = new QHBoxLayout;
    row->addWidget(copy);
    row->addStretch();
    layout->addLayout(row);
    resize(760, 420);
}

QString TfrmDlgOnlineAddr::ClipboardText() const
{
    QStringList lines;
    // Row i of lvOk is taken as Approved[i], which holds because the rows are added in that order
    // and the list has no sorting set. For example, unchecking the middle row of three copies rows
    // 0 and 2.
    for (int i = 0; i < lvOk->topLevelItemCount(); ++i)
        if (lvOk->topLevelItem(i)->checkState(0) == Qt::Checked)
            lines << OnlineAddressLine(check_.Approved[size_t(i)]);
    // Lines are joined with CR LF and no trailing break. With nothing checked an empty text is put
    // on the clipboard.
    return lines.join(QStringLiteral("\r\n"));
}

void TfrmDlgOnlineAddr::CopyToClipboard()
{
    QApplication::clipboard()->setText(ClipboardText());
}
