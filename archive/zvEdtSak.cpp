#include "zvEdtSak.h"

#include "ArchiveCardRules.h"
#include "ArchiveDocking.h"
#include "ArchiveLookups.h"
#include "ArchiveModules.h"
#include "zvKkoderFrame.h"
#include "zvdmEdtSak.h"

#include "framework/uFrmBrowse.h"

#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/TableDataSet.h"
#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"
#include "framework/uFormServices.h"
#include "framework/zvPrintWin.h"
#include "sys/Dialogs.h"

#include <QAction>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

using zv::db::DataSetState;
using zv::db::TableDataSet;

TfrmEdtSak::TfrmEdtSak(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEdtSak"));
    setWindowTitle(QStringLiteral("Sak"));
    HelpContext = kHelpContext;
    Kind = akArkiv;
    PrimaryKey = QStringLiteral("NMKSAK");
    dm_ = static_cast<TdmEdtSak*>(CreateDataModule(
        &NewCreatedModule<TdmEdtSak>, QStringLiteral("dmEdtSak")));
    SetEditDataSet(dm_->tNmkSak);
    BuildControls();
    KKoderFrame->Setup(dsoEdit);
    connect(dsoEdit, &zv::db::DataSource::stateChange, this, [this] { OnStateChange(); });
    connect(dsoEdit, &zv::db::DataSource::dataChange, this, [this](zv::db::Field* f) {
        if (!f)
            OnDataChange();
    });
    resize(720, 520);
    OnDataChange();
}

QString TfrmEdtSak::Text(const char* field) const
{
    const zv::db::DataSet* ds = dsoEdit->dataSet();
    const zv::db::Field* f = ds && ds->active() ? ds->findField(QString::fromLatin1(field)) : nullptr;
    return f ? f->asString() : QString();
}

void TfrmEdtSak::BuildControls()
{
    auto* layout = new QVBoxLayout(pnlClient);
    auto* header = new QGroupBox(pnlClient);
    auto* grid = new QGridLayout(header);
    lblSaksnr = new QLabel(header);
    lblSaksnr->setObjectName(QStringLiteral("lblSaksnr"));
    QFont big = lblSaksnr->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 3);
    lblSaksnr->setFont(big);
    QPalette blue = lblSaksnr->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    lblSaksnr->setPalette(blue);
    lblNotice = new QLabel(QStringLiteral("Saknr. blir beregnet ved lagring."), header);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    QPalette maroon = lblNotice->palette();
    maroon.setColor(QPalette::WindowText, QColor(0x80, 0, 0));
    lblNotice->setPalette(maroon);
    dRegDato = new TDBVlxKalDLG(header);
    dRegDato->setObjectName(QStringLiteral("dRegDato"));
    dRegDato->Bind(dsoEdit, QStringLiteral("REGDATO"));
    edTittel = new QLineEdit(header);
    edTittel->setObjectName(QStringLiteral("edTittel"));
    new zv::db::LineEditBinder(edTittel, dsoEdit, QStringLiteral("TITTEL"));
    edSaksbeh = new TVxDbLookUp(header);
    edSaksbeh->setObjectName(QStringLiteral("edSaksbeh"));
    ArchiveLookups::User(*edSaksbeh);
    edSaksbeh->LabelLink = true;
    edSaksbeh->OnLabelClick = [this] { MailToSaksbeh(Text("SAKSBEH").trimmed()); };
    edSaksbeh->Bind(dsoEdit, QStringLiteral("SAKSBEH"));
    dAvsluttet = new TDBVlxKalDLG(header);
    dAvsluttet->setObjectName(QStringLiteral("dAvsluttet"));
    dAvsluttet->setToolTip(QStringLiteral("ESC = fjern"));
    dAvsluttet->Bind(dsoEdit, QStringLiteral("STATUSDATO"));
    pnlNumber = new QWidget(header);
    pnlNumber->setObjectName(QStringLiteral("pnlNumber"));
    auto* number = new QHBoxLayout(pnlNumber);
    auto* aar = new QLineEdit(pnlNumber);
    aar->setObjectName(QStringLiteral("edSakAar"));
    new zv::db::LineEditBinder(aar, dsoEdit, QStringLiteral("SAKAAR"));
    auto* nr = new QLineEdit(pnlNumber);
    nr->setObjectName(QStringLiteral("edSakNr"));
    new zv::db::LineEditBinder(nr, dsoEdit, QStringLiteral("SAKNR"));
    number->addWidget(new QLabel(QStringLiteral("År:"), pnlNumber));
    number->addWidget(aar);
    number->addWidget(new QLabel(QStringLiteral("Saksnr:"), pnlNumber));
    number->addWidget(nr);
    pnlNumber->hide();
    grid->addWidget(new QLabel(QStringLiteral("Saksnummer:"), header), 0, 0);
    grid->addWidget(lblSaksnr, 0, 1);
    grid->addWidget(lblNotice, 0, 2);
    grid->addWidget(pnlNumber, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Registreringsdato:"), header), 1, 0);
    grid->addWidget(dRegDato, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Avsluttet:"), header), 1, 2);
    grid->addWidget(dAvsluttet, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Overskrift:"), header), 2, 0);
    grid->addWidget(edTittel, 2, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Saksbehandler:"), header), 3, 0);
    grid->addWidget(edSaksbeh, 3, 1);
    grid->addWidget(edSaksbeh->FindLabel(), 3, 2, 1, 2);
    layout->addWidget(header);

    PageControl1 = new QTabWidget(pnlClient);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    mmMerknad = new QPlainTextEdit(PageControl1);
    mmMerknad->setObjectName(QStringLiteral("mmMerknad"));
    new zv::db::PlainTextBinder(mmMerknad, dsoEdit, QStringLiteral("MERKNAD"));
    PageControl1->addTab(mmMerknad, QStringLiteral("Merknader"));
    PageControl1->addTab(BuildArchivePage(), QStringLiteral("Arkivopplysninger"));
    tsArkivkort = new QWidget(PageControl1);
    tsArkivkort->setObjectName(QStringLiteral("tsArkivkort"));
    new QVBoxLayout(tsArkivkort);
    PageControl1->addTab(tsArkivkort, QStringLiteral("Arkivkort"));
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->currentWidget() == tsArkivkort)
            ShowCards();
    });
    layout->addWidget(PageControl1, 1);

    acEndreNr = new QAction(QStringLiteral("Endre Saksr. manuelt"), this);
    acEndreNr->setObjectName(QStringLiteral("acEndreNr"));
    connect(acEndreNr, &QAction::triggered, this, [this] { ChangeNumberByHand(); });
    for (QAction* menuAction : menuBar()->actions())
        if (menuAction->menu() && menuAction->text() == QLatin1String("&Rediger"))
            menuAction->menu()->addAction(acEndreNr);
}

QWidget* TfrmEdtSak::BuildArchivePage()
{
    auto* page = new QWidget(PageControl1);
    auto* grid = new QGridLayout(page);
    auto* arkiv = new QWidget(page);
    auto* arkivLayout = new QHBoxLayout(arkiv);
    arkivLayout->setContentsMargins(0, 0, 0, 0);
    edArkiv = new TVxDbLookUp(arkiv);
    edArkiv->setObjectName(QStringLiteral("edArkiv"));
    ArchiveLookups::Code(*edArkiv, QStringLiteral("M"), QStringLiteral("MKoder"));
    edArkiv->ExtraBtnCaption = QStringLiteral("Koder");
    edArkiv->Bind(dsoEdit, QStringLiteral("ARKSAK"));
    arkivLayout->addWidget(new QLabel(QStringLiteral("Arkiv:"), arkiv));
    arkivLayout->addWidget(edArkiv);
    arkivLayout->addWidget(edArkiv->FindLabel(), 1);
    grid->addWidget(arkiv, 0, 0, 1, 2);

    auto* bedrift = new QGroupBox(QStringLiteral("Bedriftsarkiv"), page);
    auto* bedriftLayout = new QVBoxLayout(bedrift);
    edVirid = new TVxDbLookUp(bedrift);
    edVirid->setObjectName(QStringLiteral("edVirid"));
    ArchiveLookups::AddresseeById(*edVirid);
    edVirid->LabelLink = true;
    edVirid->OnLabelClick = [this] { ShowRecord(QStringLiteral("Adressat"), Text("VIRID"), QStringLiteral("VIRID")); };
    edVirid->SetInplaceShow(true);
    edVirid->Bind(dsoEdit, QStringLiteral("VIRID"));
    bedriftLayout->addWidget(edVirid);
    bedriftLayout->addWidget(edVirid->FindLabel());
    grid->addWidget(bedrift, 1, 0);

    auto* diverse = new QGroupBox(QStringLiteral("Diverse"), page);
    auto* form = new QFormLayout(diverse);
    auto* unntatt = new QWidget(diverse);
    auto* unntattLayout = new QHBoxLayout(unntatt);
    unntattLayout->setContentsMargins(0, 0, 0, 0);
    for (const char* field : {"UNNTATT", "UNNTREF"}) {
        auto* e = new QLineEdit(unntatt);
        e->setObjectName(QStringLiteral("ed") + QString::fromLatin1(field));
        zv::db::LineEditOptions upper;
        upper.upperCase = true;
        new zv::db::LineEditBinder(e, dsoEdit, QString::fromLatin1(field), upper);
        unntattLayout->addWidget(e);
    }
    form->addRow(QStringLiteral("Untatt offentlighet:"), unntatt);
    auto* keep = new QWidget(diverse);
    auto* keepLayout = new QHBoxLayout(keep);
    keepLayout->setContentsMargins(0, 0, 0, 0);
    cbOppbevar = new TDBVlxComboBox(keep);
    cbOppbevar->setObjectName(QStringLiteral("cbOppbevar"));
    cbOppbevar->Bind(dsoEdit, QStringLiteral("OPPBEVAR"));
    QStringList years;
    for (int y = 0; y <= 10; ++y)
        years << QString::number(y);
    cbOppbevar->SetValues(years);
    cbOppbevar->SetItems(years);
    keepLayout->addWidget(cbOppbevar);
    keepLayout->addWidget(new QLabel(QStringLiteral("år"), keep));
    keepLayout->addStretch(1);
    form->addRow(QStringLiteral("Oppbevares:"), keep);
    grid->addWidget(diverse, 1, 1);

    KKoderFrame = new TKKoderFrame(page);
    grid->addWidget(KKoderFrame, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    return page;
}

void TfrmEdtSak::OnStateChange()
{
    TableDataSet* t = EditTable();
    const int state = t ? int(t->state()) : 0;
    const bool entered = state == int(DataSetState::Insert) && previousState_ != state;
    previousState_ = state;
    const bool inserting = state == int(DataSetState::Insert);
    lblNotice->setVisible(inserting);
    // The number panel stays while the number typed into it is being edited.
    if (state != int(DataSetState::Edit))
        pnlNumber->hide();
    acEndreNr->setEnabled(!inserting && FormHasRight(akSystem, rtSystem));
    if (entered) {
        PageControl1->setCurrentIndex(0);
        edTittel->setFocus();
    }
    UpdateCaption();
}

void TfrmEdtSak::OnDataChange()
{
    TableDataSet* t = EditTable();
    if (!t || !t->active())
        return;
    const bool inserting = t->state() == DataSetState::Insert;
    lblNotice->setVisible(inserting);
    if (!t->editing())
        pnlNumber->hide();
    lblSaksnr->setText(Text("SAKAAR").trimmed().isEmpty() ? QString()
                                                           : Text("SAKAAR") + QStringLiteral(" / ") + Text("SAKNR"));
    acEndreNr->setEnabled(!inserting && FormHasRight(akSystem, rtSystem));
    const bool frame = ArchiveCard::ShowKCodeFrame(KKoderFrame->InUse(), t->state() == DataSetState::Browse,
                                                   Text("ARKSAK"), {Text("KFELLES"), Text("KFAG"), Text("KTILLEGG")});
    KKoderFrame->setVisible(frame);
    UpdateCaption();
}

void TfrmEdtSak::ShowCards()
{
    if (cards_)
        return;
    cards_ = DockCardList(this, tsArkivkort, QStringLiteral("frmBrwArkivP"),
                          [this](TfrmBrowse* list, const QString& key) { LinkChild(list, key); });
}

void TfrmEdtSak::ChangeNumberByHand()
{
    TableDataSet* t = EditTable();
    if (!t || t->state() == DataSetState::Insert || !FormHasRight(akSystem, rtSystem))
        return;
    pnlNumber->show();
    for (QLineEdit* e : pnlNumber->findChildren<QLineEdit*>())
        e->setEnabled(true);
    zv::sys::Dialogs::current().information(
        QStringLiteral("Endring av Saksnummer er noe man KUN skal gjøre i nødsituasjoner.\rDet blir IKKE sjekket om...\r"
                       "  - SaksNr. finnes fra før\r  - Det finnes arkivkort knyttet til saken"),
        QStringLiteral("Endring av Saksnummer...."));
}

bool TfrmEdtSak::Validate()
{
    ErrorText.clear();
    TableDataSet* t = EditTable();
    if (!t)
        return true;
    if (t->field(QStringLiteral("REGDATO")).asDate().isNull() || Text("TITTEL").trimmed().isEmpty()
        || Text("SAKSBEH").trimmed().isEmpty()) {
        ErrorText = QStringLiteral("Registreringsdato, Overskrift og Saksbeh. må fylles ut !");
        return false;
    }
    return true;
}

void TfrmEdtSak::UpdateCaption()
{
    TableDataSet* t = EditTable();
    if (!t || !t->active())
        return;
    setWindowTitle(t->state() == DataSetState::Insert ? QStringLiteral("Sak: Ny...")
                                                      : QStringLiteral("Sak: ") + Text("TITTEL").trimmed());
}

void TfrmEdtSak::PrintRecord()
{
    TableDataSet* t = EditTable();
    if (!t || !t->active() || t->isEmpty())
        return;
    auto date = [t](const char* f) { return t->field(QString::fromLatin1(f)).asDate().toString(QStringLiteral("dd.MM.yyyy")); };
    auto code = [](const QString& kind, const QString& kode) {
        return kode.trimmed() + QLatin1Char(' ') + (dmLookup ? dmLookup->CodeText(kind, kode.trimmed()) : QString());
    };
    QString officer, firm;
    if (dmLookup) {
        dmLookup->GetSaksbehNavn(Text("SAKSBEH").trimmed(), officer);
        AdrName(Text("VIRID").trimmed(), true, firm);
    }
    PrintWinLine(QStringLiteral("%"), windowTitle());
    PrintWinLine(QStringLiteral("=="), QStringLiteral("Sak:"));
    PrintWinLine(QStringLiteral("Saksnummer:"), Text("SAKAAR") + QStringLiteral("/") + Text("SAKNR"));
    PrintWinLine(QStringLiteral("Registreringsdato:"), date("REGDATO"));
    PrintWinLine(QStringLiteral("Overskrift:"), Text("TITTEL").trimmed());
    PrintWinLine(QStringLiteral("Saksbehandler:"), officer);
    PrintWinLine(QStringLiteral("Avsluttet:"), date("STATUSDATO"));
    const QString memo = Text("MERKNAD");
    if (!memo.trimmed().isEmpty()) {
        PrintWinLine(QStringLiteral("=="), QStringLiteral("Merknader:"));
        for (const QString& line : memo.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
            PrintWinLine(QString(), line);
    }
    PrintWinLine(QStringLiteral("=="), QStringLiteral("Arkivopplysninger:"));
    PrintWinLine(QStringLiteral("Bedriftsarkiv"), firm);
    PrintWinLine(QStringLiteral("__"), QStringLiteral("K-Koder:"));
    PrintWinLine(QStringLiteral("- Fellesklasse"), code(QStringLiteral("a"), Text("KFELLES")));
    PrintWinLine(QStringLiteral("- Fagklasse"), code(QStringLiteral("b"), Text("KFAG")));
    PrintWinLine(QStringLiteral("- Tilleggsklasse"), code(QStringLiteral("c"), Text("KTILLEGG")));
    PrintWinLine(QStringLiteral("Untatt offentlighet"), Text("UNNTATT").trimmed() + QLatin1Char(' ') + Text("UNNTREF").trimmed());
    PrintWinLine(QStringLiteral("Oppbevares (år)"), Text("OPPBEVAR").trimmed());
    PrintWinLine(QStringLiteral("#"), QStringLiteral("open"));
}

TfrmBrowse* TfrmEdtSak::CardList() const
{
    return cards_;
}
