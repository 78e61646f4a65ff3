#include "zvEditAdrMain.h"

#include "AdrActiveRule.h"
#include "AdrCategories.h"
#include "AdrCode.h"
#include "AdrDisplay.h"
#include "AdrExtensions.h"
#include "zvdmEdtAdrMain.h"

#include "framework/FormClassRegistry.h"
#include "framework/ListTabs.h"
#include "framework/LookUpSettings.h"
#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"
#include "framework/VxWWW.h"
#include "framework/zvHistor.h"
#include "framework/zvPrintWin.h"

#include "core/FieldText.h"
#include "core/uGlobals.h"
#include "core/uTraceList.h"
#include "core/zvDmLookup.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/TableDataSet.h"
#include "sys/ApplicationTitle.h"
#include "sys/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>

using zv::db::DataSet;
using zv::db::DataSetState;
using zv::db::TableDataSet;
using zv::sys::DialogButton;
using zv::sys::Dialogs;

namespace {

const QString kDivDataKey = QStringLiteral("DIVDATA");

constexpr TCodePair kSvarbrev[] = {
    {"1", "En og en m/normer ikke akkreditert"}, {"2", "Fem i bredden ikke akkreditert"},
    {"7", "Attest for fjørfe"},                  {"8", "Sju analyser/uttakssted"},
    {"C", "Sju analyser/materiale"},             {"E", "Fem i bredden, akkreditert"},
    {"I", "En og en, akkreditert"},              {"J", "En og en, ikke akkreditert"},
    {"K", "Deklarasjon"},                        {"L", "Som I, uten grenser/usikkerhet"},
};
constexpr TCodePair kAutomatikk[] = {
    {"N", "Nei, mange prøvetyper"}, {"J", "Ja, fast prøvemateriale"}, {"I", "Importprøver"}, {"F", "Følg prøveplan"},
};
constexpr TCodePair kBetaling[] = {
    {"I", "Ingen fakturering"}, {"F", "Faktureres vanlig"}, {"U", "Uten MVA"},      {"D", "Daglig ved svar"},
    {"P", "Prosjektslutt"},     {"K", "Kontant betaling"},  {"O", "Områderabatt"},  {"R", "Rabattsats 2"},
    {"S", "Spesialrabatt"},     {"E", "Enkeltsvar"},        {"H", "Hvert kvartal"}, {"%", "%-rabatt uten mva"},
};
constexpr TCodePair kSprak[] = {
    {"B", "Bokmål"}, {"N", "Nynorsk"}, {"E", "Engelsk"}, {"F", "Fransk"}, {"S", "Spansk"},
};

// The lists on "Registreringer", in order, after the remarks.
const TListTab kTabs[] = {
    ListTab("Arkiv", "TfrmBrwArkiv", "frmBrwArkivPanelE", "REKV"),
    ListTab("Bedriftsarkiv", "TfrmBrwArkiv", "frmBrwBedrArkiv", "ARKSTED ON REKV"),
    ListTab("Tilsyn", "TfrmBrwMhvMain", "frmBrwMhvMain", "VIRID"),
    ListTab("Kopitil adressater", "TbrwKopitil", "BrwKopitilE", "REKV"),
    ListTab("Kontaktpersoner", "TfrmBrwKontaktpers", "frmBrwKontaktpersE", "REKV"),
    ListTab("Avtaler", "TfrmBrwAvtaler", "frmBrwAvtalerE", "VIRID"),
    ListTab("Underenheter", "TfrmBrwUnderenheter", "frmAdrUnderenhetE", "VIRID").OwnedByTheTab(),
    ListTab("Tilknyttet til", "TbrwAdrLookup", "frmBrwTilknyttetE", "REKV ON TILKNYTTET"),
    ListTab("Tilknyttede adressater", "TbrwAdrLookup", "frmBrwTilknyttedeE", "TILKNYTTET ON REKV")
        .OrderedBy(QStringLiteral("NMKADR5")),
    ListTab("Saker", "TfrmBrwSak", "frmBrwSakPanelE", "VIRID"),
    ListTab("Tilsynsprøver", "TfrmBrwTsnLab", "frmBrwTsnLab", "VIRID").OwnedByTheTab().Hiding({QStringLiteral("Adressat")}),
    ListTab("Kontakter", "TfrmBrwKontakter", "frmBrwKontakterAdrE", "REKV").OwnedByTheTab(),
    ListTab("Ordre", "TfrmBrwOrdre", "frmBrwOrdreEd", "LINKID ON VIRID").OwnedByTheTab(1),
    ListTab("Status", "TfrmBrowseStatus", "frmBrowseStatus", "REKV"),
    ListTab("Labserier", "TfrmBrwLab", "frmBrwLab", "REKV").Hiding({QStringLiteral("rekv"), QStringLiteral("rekvirent")}),
    ListTab("Oppdragsgivere Online", "TfrmBrwOnline", "frmBrwOnline", "REKV").Hiding({QStringLiteral("rekv"), QStringLiteral("navn")}),
    ListTab("Uttakssteder", "TfrmBrwUttakssted", "frmBrwUttaksstederE", "REKV"),
};

// Lists the user sees only with the read right of an area.
struct TTabRight {
    const char* caption;
    TKind area;
};
constexpr TTabRight kTabRights[] = {
    {"Labserier", akLab},      {"Uttakssteder", akLab}, {"Oppdragsgivere Online", akLab},
    {"Tilsynsprøver", akMhv},  {"Ordre", akMhv},        {"Underenheter", akAdressat},
};

void FillPairs(TVlxComboBox& combo, std::span<const TCodePair> pairs)
{
    QStringList values, items;
    for (const TCodePair& p : pairs) {
        values << QString::fromUtf8(p.code);
        items << QString::fromUtf8(p.text);
    }
    if (auto* db = qobject_cast<TDBVlxComboBox*>(&combo)) {
        db->SetItems(items);
        db->SetValues(values);
        return;
    }
    combo.clear();
    combo.addItems(items);
    combo.SetValues(values);
}

// The picture beside "Tilsyn": a small magnifier, drawn here.
QPixmap InspectionPicture()
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1f, 0x4e, 0x79), 3));
    p.drawEllipse(QRectF(3, 3, 12, 12));
    p.drawLine(QPointF(14, 14), QPointF(21, 21));
    return pm;
}

QToolButton* SmallButton(QWidget* parent, const char* name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

} // namespace

TfrmAdrEditMain::TfrmAdrEditMain(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmAdrEditMain"));
    setWindowTitle(QStringLiteral("Adressat"));
    HelpContext = kHelpContext;
    Kind = akAdressat;
    PrimaryKey = QStringLiteral("NMKADR");
    CaptionField = QStringLiteral("NAVN");
    CreateModule();
    CreatePages();
    CreateStatusBar();
    ConnectBehaviour();
    resize(820, 640);
    OnRecordChange();
}

TfrmAdrEditMain::~TfrmAdrEditMain() = default;

TDmEdtAdrMain* TfrmAdrEditMain::Module() const
{
    return module_;
}

bool TfrmAdrEditMain::Inserting() const
{
    const DataSet* ds = dsoEdit->dataSet();
    return ds && ds->state() == DataSetState::Insert;
}

// ---------------------------------------------------------------- building

void TfrmAdrEditMain::CreateModule()
{
    module_ = static_cast<TDmEdtAdrMain*>(
        CreateDataModule([](QObject* owner) { return new TDmEdtAdrMain(owner); }, QStringLiteral("dmEdtAdrMain")));
    module_->DoCreate();
    if (!EditTable()) SetEditDataSet(module_->tNMkadr);
    dsoMhv = new zv::db::DataSource(module_->tNmkMhv, this);
    dsoMhv->setObjectName(QStringLiteral("dsoMhv"));
}

void TfrmAdrEditMain::CreatePages()
{
    pcMain = new QTabWidget(pnlClient);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    auto* layout = new QVBoxLayout(pnlClient);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pcMain);
    tsAdresse = CreateAddresseePage();
    tsRegistreringer = CreateRegistrationsPage();
    tsTilsyn = CreateInspectionPage();
    tsHistorikk = CreateHistoryPage();
    tsLab = CreateLaboratoryPage();
    pcMain->addTab(tsAdresse, QStringLiteral("Adressatopplysninger"));
    pcMain->addTab(tsRegistreringer, QStringLiteral("Registreringer"));
    pcMain->addTab(tsTilsyn, QStringLiteral("Tilsyn"));
    pcMain->addTab(tsHistorikk, QStringLiteral("Historikk"));
    pcMain->addTab(tsLab, QStringLiteral("Faste laboratoriedata"));
    pcMain->setCurrentWidget(tsAdresse);
}

QLineEdit* TfrmAdrEditMain::AddEdit(const char* name, const QString& field, bool upperCase)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    new zv::db::LineEditBinder(e, dsoEdit, field, {upperCase});
    return e;
}

// The find settings come before the binding, and the edit stands on its page
// (where its result label goes) from the start, so the first record shown is
// looked up too.
TVxDbLookUp* TfrmAdrEditMain::AddLookUp(QWidget* page, const char* name, const QString& field,
                                        const TLookUpSettings& find, zv::db::DataSource* source)
{
    auto* e = new TVxDbLookUp(page);
    e->setObjectName(QString::fromLatin1(name));
    e->ExtraBtnShow = false;
    SetLookUp(*e, find);
    e->Bind(source ? source : dsoEdit, field);
    return e;
}

QWidget* TfrmAdrEditMain::CreateAddresseePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsAdresse"));
    auto* grid = new QGridLayout(page);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    int row = 0;
    auto line = [&](const QString& caption, QWidget* w, QWidget* extra = nullptr) -> QLabel* {
        auto* label = new QLabel(caption, page);
        grid->addWidget(label, row, 0);
        if (!extra) {
            grid->addWidget(w, row, 1, 1, 2);
        } else {
            grid->addWidget(w, row, 1);
            grid->addWidget(extra, row, 2);
        }
        ++row;
        return label;
    };

    dbeKode = AddEdit("dbeKode", QStringLiteral("REKV"), true);
    dbeKode->setMaximumWidth(90);
    btnVeileder = SmallButton(page, "btnVeileder", QStringLiteral("V"), QStringLiteral("Veileder for ny REKV"));
    auto* kode = new QWidget(page);
    auto* kodeLayout = new QHBoxLayout(kode);
    kodeLayout->setContentsMargins(0, 0, 0, 0);
    kodeLayout->addWidget(dbeKode);
    kodeLayout->addWidget(btnVeileder);
    kodeLayout->addStretch();
    cbAktiv = new QCheckBox(QStringLiteral("Aktiv:"), page);
    cbAktiv->setObjectName(QStringLiteral("cbAktiv"));
    cbAktiv->setLayoutDirection(Qt::RightToLeft);
    new zv::db::CheckBoxBinder(cbAktiv, dsoEdit, QStringLiteral("AKTIV"));
    kodeLayout->addWidget(cbAktiv);
    line(QStringLiteral("Kode:"), kode);

    dbeNavn = AddEdit("dbeNavn", QStringLiteral("NAVN"));
    dbeNavn2 = AddEdit("dbeNavn2", QStringLiteral("NAVN2"));
    line(QStringLiteral("Navn:"), dbeNavn);
    line(QString(), dbeNavn2);

    dbeAdr2 = AddEdit("dbeAdr2", QStringLiteral("ADR2"));
    btnTilPost = SmallButton(page, "btnTilPost", QStringLiteral(">"), QStringLiteral("Kopier tekst til Postadresse"));
    line(QStringLiteral("Besøksadresse:"), dbeAdr2, btnTilPost);
    dbeAdresse = AddEdit("dbeAdresse", QStringLiteral("ADRESSE"));
    btnTilBesok = SmallButton(page, "btnTilBesok", QStringLiteral("<"), QStringLiteral("Kopier tekst til Besøksadresse"));
    line(QStringLiteral("Postadresse:"), dbeAdresse, btnTilBesok);

    // The look-ups: where each finds its codes, then the field it shows.
    auto table = [](zv::db::TableDataSet* TdmLookup::*member) { return dmLookup ? dmLookup->*member : nullptr; };
    vxPostnr = AddLookUp(page, "vxPostnr", QStringLiteral("POSTNR"),
                         {table(&TdmLookup::tbPost), "POSTNR", "POSTSTED", "", "", "NMK522"});
    vxPostnr->setMaxLength(4);
    vxKommune = AddLookUp(page, "vxKommune", QStringLiteral("KOMMUNENR"),
                          {table(&TdmLookup::tKommune), "KOMMUNENR", "KOMMUNE", "", "", "NMK532"});
    vxFaktAdr = AddLookUp(page, "vxFaktAdr", QStringLiteral("FAKTADDR"),
                          {table(&TdmLookup::tAdr), "REKV", "NAVN#NAVN2", "", "", "NMKADR2"});
    vxTilknyttet = AddLookUp(page, "vxTilknyttet", QStringLiteral("TILKNYTTET"),
                             {table(&TdmLookup::tAdr), "REKV", "NAVN#NAVN2#POSTNR+STED", "", "", "NMKADR2"});
    vxBransje = AddLookUp(page, "vxBransje", QStringLiteral("BRANSJE"),
                          {table(&TdmLookup::tKoder), "KODE", "TEKST", "B", "T", "NMK502"});
    vxBransje->ExtraBtnShow = true;
    vxSaksbeh = AddLookUp(page, "vxSaksbeh", QStringLiteral("SAKSBEH"),
                          {table(&TdmLookup::tSaksbeh), "KODE", "TEKST", "I", "T", ""});
    VxNace = AddLookUp(page, "VxNace", QStringLiteral("NACE"), {table(&TdmLookup::tNace), "KODE", "TEKST", "", "", "NMKNACE"});
    VxNace->setMaxLength(6);
    VxNace->HasCustomDlg = true;
    for (TVxDbLookUp* e : {vxPostnr, vxKommune, vxFaktAdr, vxTilknyttet, vxBransje, vxSaksbeh, VxNace})
        e->setMaximumWidth(90);
    for (TVxDbLookUp* adr : {vxFaktAdr, vxTilknyttet}) adr->LabelLink = true;
    line(QStringLiteral("Postnr:"), vxPostnr);
    line(QStringLiteral("Kommune:"), vxKommune);
    lblFaktAdr = line(QStringLiteral("Fakturaadresse:"), vxFaktAdr);
    lblTilknyttet = line(QStringLiteral("Tilknyttet:"), vxTilknyttet);
    for (QLabel* l : {lblFaktAdr, lblTilknyttet}) {
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
    }
    lblFaktAdr->setObjectName(QStringLiteral("lblFaktAdr"));
    lblTilknyttet->setObjectName(QStringLiteral("lblTilknyttet"));
    // The names these two look-ups show take a line for each part (name,
    // second name, postcode and place): their rows are made that high, so
    // the name never runs over the row below.
    const auto reserveLines = [&](QLabel* caption, int lines) {
        int at = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(caption), &at, &column, &rowSpan, &columnSpan);
        grid->setRowMinimumHeight(at, lines * fontMetrics().lineSpacing() + 8);
        for (int c = 0; c < grid->columnCount(); ++c)
            if (QLayoutItem* item = grid->itemAtPosition(at, c)) item->setAlignment(Qt::AlignTop);
    };
    reserveLines(lblFaktAdr, 2);
    reserveLines(lblTilknyttet, 3);
    line(QStringLiteral("Bransje:"), vxBransje);

    dbeTelefon = AddEdit("dbeTelefon", QStringLiteral("TELEFON"));
    dbeFax = AddEdit("dbeFax", QStringLiteral("TELEFAX"));
    dbeTelefon2 = AddEdit("dbeTelefon2", QStringLiteral("TELEFON2"));
    line(QStringLiteral("Telefon:"), dbeTelefon);
    line(QStringLiteral("Fax:"), dbeFax);
    line(QStringLiteral("Mobil / Telefon 2:"), dbeTelefon2);
    dbeEpost = AddEdit("dbeEpost", QStringLiteral("EPOST"));
    VxWWW1 = new TVxWWW(page);
    VxWWW1->setObjectName(QStringLiteral("VxWWW1"));
    VxWWW1->setText(QStringLiteral("E-m@il:"));
    VxWWW1->setAdress(QString());
    grid->addWidget(VxWWW1, row, 0);
    grid->addWidget(dbeEpost, row, 1, 1, 2);
    ++row;
    dbeKontakt = AddEdit("dbeKontakt", QStringLiteral("KONTAKT"));
    line(QStringLiteral("Diverse opplysninger:"), dbeKontakt);
    line(QStringLiteral("Saksbehandler"), vxSaksbeh);

    dbeNummer = AddEdit("dbeNummer", QStringLiteral("NUMMER"));
    dbeNummer->setMaxLength(9);
    dbeNummer->setMaximumWidth(120);
    btnBr = SmallButton(page, "btnBr", QStringLiteral("Br"), QStringLiteral("Slå opp i Brønnøysundregistrene"));
    auto* nummer = new QWidget(page);
    auto* nummerLayout = new QHBoxLayout(nummer);
    nummerLayout->setContentsMargins(0, 0, 0, 0);
    nummerLayout->addWidget(dbeNummer);
    nummerLayout->addWidget(btnBr);
    nummerLayout->addStretch();
    line(QStringLiteral("Organisasjonsnummer ( 9 siffer):"), nummer);
    line(QStringLiteral("NACE:"), VxNace);

    VxWWW2 = new TVxWWW(page);
    VxWWW2->setObjectName(QStringLiteral("VxWWW2"));
    VxWWW2->setText(QStringLiteral("Søk etter adressaten på nettet"));
    VxWWW2->setAdress(WebSearchAddress(QString()));
    grid->addWidget(VxWWW2, row++, 1, 1, 2);

    grid->addWidget(CreateTypeGroup(), 0, 3, row, 1, Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    return page;
}

QWidget* TfrmAdrEditMain::CreateTypeGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Type virksomhet:"));
    group->setObjectName(QStringLiteral("gbType"));
    gbType = group;
    auto* layout = new QVBoxLayout(group);
    auto box = [&](QCheckBox*& b, const char* name, const QString& text) {
        b = new QCheckBox(text, group);
        b->setObjectName(QString::fromLatin1(name));
        layout->addWidget(b);
    };
    box(cbMiljo, "cbMiljo", QStringLiteral("Miljørettet Helsevern"));
    box(cbSmittevern, "cbSmittevern", QStringLiteral("Smittevern"));
    box(cbErnaering, "cbErnaering", QStringLiteral("Ernæring"));
    box(cbLabKunde, "cbLabKunde", QStringLiteral("Laboratoriekunde"));
    auto* type = new QHBoxLayout;
    imgTilsyn = new QLabel(group);
    imgTilsyn->setObjectName(QStringLiteral("imgTilsyn"));
    imgTilsyn->setPixmap(InspectionPicture());
    lblType = new QLabel(group);
    lblType->setObjectName(QStringLiteral("lblType"));
    QFont bold = lblType->font();
    bold.setBold(true);
    lblType->setFont(bold);
    type->addWidget(imgTilsyn);
    type->addWidget(lblType);
    type->addStretch();
    layout->addLayout(type);
    return group;
}

QWidget* TfrmAdrEditMain::CreateRegistrationsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsRegistreringer"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    pcRegistreringer = new QTabWidget(page);
    pcRegistreringer->setObjectName(QStringLiteral("pcRegistreringer"));
    layout->addWidget(pcRegistreringer);
    tabs_ = new TListTabs(pcRegistreringer, this, [this](TfrmBrowse* child, const QString& key) { LinkChild(child, key); });
    mmMerknad = new QPlainTextEdit;
    mmMerknad->setObjectName(QStringLiteral("mmMerknad"));
    new zv::db::PlainTextBinder(mmMerknad, dsoEdit, QStringLiteral("MERKNAD"));
    tabs_->AddPage(QStringLiteral("Merknader"), mmMerknad);
    for (const TListTab& tab : kTabs) tabs_->AddList(tab);
    // The lists are made once the page has been shown.
    tabs_->ShowTab(QStringLiteral("Merknader"));
    tabs_->ArmOnHover();
    return page;
}

QWidget* TfrmAdrEditMain::CreateInspectionPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsTilsyn"));
    auto* form = new QFormLayout(page);
    auto edit = [this](QLineEdit*& e, const char* name, const QString& field) {
        e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        e->setMaximumWidth(80);
        new zv::db::LineEditBinder(e, dsoMhv, field);
    };
    edit(dbeGnr, "dbeGnr", QStringLiteral("GNR"));
    edit(dbeBnr, "dbeBnr", QStringLiteral("BNR"));
    auto* gnr = new QWidget;
    auto* gnrLayout = new QHBoxLayout(gnr);
    gnrLayout->setContentsMargins(0, 0, 0, 0);
    gnrLayout->addWidget(dbeGnr);
    gnrLayout->addWidget(new QLabel(QStringLiteral("/")));
    gnrLayout->addWidget(dbeBnr);
    gnrLayout->addStretch();
    form->addRow(QStringLiteral("G/br.nr:"), gnr);
    vxMhvSaksbeh = AddLookUp(page, "vxMhvSaksbeh", QStringLiteral("SAKSBEH"),
                             {dmLookup ? dmLookup->tSaksbeh : nullptr, "KODE", "TEKST", "I", "T", ""}, dsoMhv);
    // The contact persons of this addressee (the key prefix follows the record).
    vxKontaktperson = AddLookUp(page, "vxKontaktperson", QStringLiteral("KONTAKT"),
                                {dmLookup ? dmLookup->tPersoner : nullptr, "INITIAL", "NAVN+STILLING+TELEFON", "",
                                 "REKV", "NMK542"},
                                dsoMhv);
    vxKontaktperson->ExtraBtnShow = true;
    vxKontaktperson->OnExtraBtnClick = [] {
        if (dmLookup) EditLookupTable(dmLookup->tPersoner, QStringLiteral("Kontakt"));
    };
    for (TVxDbLookUp* e : {vxMhvSaksbeh, vxKontaktperson}) e->setMaximumWidth(90);
    form->addRow(QStringLiteral("Saksbehandler:"), vxMhvSaksbeh);
    form->addRow(QStringLiteral("Kontaktperson:"), vxKontaktperson);
    auto check = [this](QCheckBox*& b, const char* name, const QString& field) {
        b = new QCheckBox;
        b->setObjectName(QString::fromLatin1(name));
        new zv::db::CheckBoxBinder(b, dsoMhv, field);
    };
    check(cbIkont, "cbIkont", QStringLiteral("IKONT"));
    check(cbTsnplk, "cbTsnplk", QStringLiteral("TSNPLK"));
    form->addRow(QStringLiteral("Har Int.Kontroll:"), cbIkont);
    form->addRow(QStringLiteral("Tilsynspliktig:"), cbTsnplk);
    mmMhvMerknad = new QPlainTextEdit;
    mmMhvMerknad->setObjectName(QStringLiteral("mmMhvMerknad"));
    new zv::db::PlainTextBinder(mmMhvMerknad, dsoMhv, QStringLiteral("MERKNAD"));
    form->addRow(QStringLiteral("Merknad:"), mmMhvMerknad);
    return page;
}

// The history of the addressee, run each time its page is shown.
QWidget* TfrmAdrEditMain::CreateHistoryPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsHistorikk"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new TfrHistor(page));
    return page;
}

QWidget* TfrmAdrEditMain::CreateLaboratoryPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsLab"));
    auto* form = new QFormLayout(page);
    auto combo = [this](TDBVlxComboBox*& c, const char* name, const QString& field, std::span<const TCodePair> pairs) {
        c = new TDBVlxComboBox;
        c->setObjectName(QString::fromLatin1(name));
        c->Bind(dsoEdit, field);
        FillPairs(*c, pairs);
    };
    combo(cbSvarbrev, "cbSvarbrev", QStringLiteral("SVARBREV"), kSvarbrev);
    combo(cbAutomatikk, "cbAutomatikk", QStringLiteral("EGETUTTAK"), kAutomatikk);
    combo(cbBetaling, "cbBetaling", QStringLiteral("FAKTURA"), kBetaling);
    form->addRow(QStringLiteral("Type svarbrev:"), cbSvarbrev);
    form->addRow(QStringLiteral("Automatikk:"), cbAutomatikk);
    form->addRow(QStringLiteral("Betaling:"), cbBetaling);
    cbSprak = new TVlxComboBox;
    cbSprak->setObjectName(QStringLiteral("cbSprak"));
    FillPairs(*cbSprak, kSprak);
    form->addRow(QStringLiteral("Std. språk:"), cbSprak);
    dbeAntSvar = AddEdit("dbeAntSvar", QStringLiteral("ANTSVAR"));
    dbeAntSvar->setMaximumWidth(60);
    form->addRow(QStringLiteral("Antall svar:"), dbeAntSvar);
    edRabatt = new QLineEdit;
    edRabatt->setObjectName(QStringLiteral("edRabatt"));
    edRabatt->setMaxLength(kDivDiscount.Width);
    edRabatt->setMaximumWidth(60);
    form->addRow(QStringLiteral("Rabatt %:"), edRabatt);
    return page;
}

void TfrmAdrEditMain::CreateStatusBar()
{
    pnlStatus = new QLabel(this);
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    pnlId = new QLabel(this);
    pnlId->setObjectName(QStringLiteral("pnlId"));
    statusBar()->addWidget(pnlStatus, 1);
    statusBar()->addWidget(pnlId);
}

void TfrmAdrEditMain::ConnectBehaviour()
{
    for (QWidget* w : {static_cast<QWidget*>(dbeKode), static_cast<QWidget*>(dbeNavn),
                       static_cast<QWidget*>(vxPostnr), static_cast<QWidget*>(cbAktiv)})
        w->installEventFilter(this);
    connect(cbAktiv, &QCheckBox::clicked, this, [this](bool on) { AktivClicked(on); });
    for (QCheckBox* b : {cbMiljo, cbSmittevern, cbErnaering, cbLabKunde})
        connect(b, &QCheckBox::clicked, this, [this] { CategoryClicked(); });
    connect(btnTilPost, &QToolButton::clicked, this, [this] { CopyAddress(true); });
    connect(btnTilBesok, &QToolButton::clicked, this, [this] { CopyAddress(false); });
    connect(btnVeileder, &QToolButton::clicked, this, [this] { OpenCodeWizard(); });
    connect(btnBr, &QToolButton::clicked, this, [this] { OpenBusinessRegister(); });
    VxNace->OnCustomDlg = [this] { OpenNaceDialog(); };
    VxNace->OnSearch = [](QString& key) {
        if (key.trimmed().size() >= 2 && key.trimmed().size() <= 5) key = key.trimmed().leftJustified(6, QLatin1Char(' '));
    };
    vxBransje->OnExtraBtnClick = [] {
        if (dmLookup) EditLookupTable(dmLookup->tKoder, QStringLiteral("Bransje"));
    };
    connect(VxWWW2, &TVxWWW::OnClick, this, [this] { OpenWebSearch(); });
    connect(dbeEpost, &QLineEdit::textChanged, this, [this] { EmailChanged(); });
    connect(edRabatt, &QLineEdit::textEdited, this, [this] { DivDataEdited(); });
    connect(cbSprak, qOverload<int>(&QComboBox::activated), this, [this] { DivDataEdited(); });
    connect(pcMain, &QTabWidget::currentChanged, this, [this](int index) { PageShown(index); });
    connect(pcRegistreringer, &QTabWidget::currentChanged, this, [this] { OnEditStateChange(); });
    connect(dsoEdit, &zv::db::DataSource::dataChange, this, [this](zv::db::Field* f) {
        if (!f) OnRecordChange();
    });
    connect(dsoEdit, &zv::db::DataSource::stateChange, this, [this] { OnEditStateChange(); });
    connect(dsoMhv, &zv::db::DataSource::stateChange, this, [this] { OnMhvStateChange(); });
}

// ---------------------------------------------------------------- exits and clicks

bool TfrmAdrEditMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && !exiting_) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A message box taking the focus is no exit of the field, nor is a
        // dialog opened over this window (the code wizard) moving the focus
        // among its own controls: the user has not left the field here.
        QWidget* now = QApplication::focusWidget();
        QWidget* modal = QApplication::activeModalWidget();
        const bool elsewhere = (now && now->window() != window()) || (modal && modal != window());
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !elsewhere) {
            exiting_ = true;
            try {
                if (watched == dbeKode) KodeExit();
                else if (watched == dbeNavn) NavnExit();
                else if (watched == vxPostnr) PostnrExit();
            } catch (const std::exception& e) {
                TraceFailure(QStringLiteral("Feltkontroll i ") + windowTitle(), e);
            }
            exiting_ = false;
        }
    }
    if (watched == cbAktiv && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress))
        AktivPressed();
    if ((watched == lblFaktAdr || watched == lblTilknyttet) && event->type() == QEvent::MouseButtonRelease) {
        const QString code = watched == lblFaktAdr ? vxFaktAdr->text() : vxTilknyttet->text();
        if (!code.trimmed().isEmpty()) ShowRecord(QStringLiteral("Adressat"), code.trimmed(), QStringLiteral("NMKADR"));
        return true;
    }
    return TfrmEdit::eventFilter(watched, event);
}

void TfrmAdrEditMain::KodeExit()
{
    DataSet* ds = dsoEdit->dataSet();
    if (!ds || !ds->active()) return;
    const QString typed = dbeKode->text().trimmed();
    const QString code = NormalisedRekv(typed);
    Dialogs& dialogs = Dialogs::current();
    if (Inserting() && !typed.isEmpty() && module_->RekvExists(code)) {
        dbeKode->setFocus();
        dialogs.message(QStringLiteral("Koden ") + code.trimmed() + QStringLiteral(" finnes fra før!"));
        return;
    }
    if (Inserting() && AsksForCodeProposal(typed) &&
        dialogs.yesNo(QStringLiteral("Tildele neste ledige nummer?"), QStringLiteral("Ny adressat"))) {
        const QString prefix = code.left(kRekvPrefixWidth);
        const TCodeProposal proposal = ProposeRekv(prefix, module_->LastCodeWithPrefix(prefix));
        if (proposal.result == TCodeProposal::UsedUp) {
            dialogs.message(CodesUsedUpText(prefix));
            return;
        }
        dsoEdit->write(ds->field(QStringLiteral("REKV")), proposal.code);
    }
    const QString now = ds->field(QStringLiteral("REKV")).asString().trimmed();
    if (now.size() > 5 || !ds->editing()) {
        if (isVisible()) dbeNavn->setFocus();
        return;
    }
    dialogs.message(QStringLiteral("Koden må være på seks tegn!"));
    dbeKode->setFocus();
}

void TfrmAdrEditMain::NavnExit()
{
    DataSet* ds = dsoEdit->dataSet();
    if (!ds || !ds->editing()) return;
    const QString navn = ds->field(QStringLiteral("NAVN")).asString();
    const std::optional<QString> other = module_->OtherAddresseeNamed(navn, ShownText(*ds, "REKV"));
    if (!other) return;
    Dialogs::current().ask({navn.trimmed() + QStringLiteral(" finnes fra før!\rRekv. = ") + *other,
                            QStringLiteral("Finnes fra før..."), zv::sys::DialogIcon::Warning});
}

void TfrmAdrEditMain::PostnrExit()
{
    DataSet* ds = dsoEdit->dataSet();
    if (!ds || !ds->editing() || !dmLookup) return;
    const bool fill = Inserting() || ShownText(*ds, "KOMMUNENR").trimmed().isEmpty();
    if (!fill) return;
    TableDataSet& post = *dmLookup->tNMk52;
    if (post.findKey(PadRight(ShownText(*ds, "POSTNR"), 4), true))
        dsoEdit->write(ds->field(QStringLiteral("KOMMUNENR")), post.field(QStringLiteral("KOMMUNENR")).asString());
}

void TfrmAdrEditMain::AktivPressed()
{
    // Unticking the box may end the addressee's activity (asked after the save).
    module_->SetEndingActivity(cbAktiv->isChecked());
}

void TfrmAdrEditMain::AktivClicked(bool ticked)
{
    DataSet* ds = dsoEdit->dataSet();
    if (!ds || !ds->editing()) return;
    const QString navn = ds->field(QStringLiteral("NAVN")).asString();
    if (navn.isEmpty()) return;
    const QString wanted = NameForActiveBox(navn, ticked);
    if (wanted != navn) dsoEdit->write(ds->field(QStringLiteral("NAVN")), wanted);
}

void TfrmAdrEditMain::CategoryClicked()
{
    if (loading_) return;
    DataSet* ds = dsoEdit->dataSet();
    if (!ds) return;
    const TAdrCategories c{cbMiljo->isChecked(), cbSmittevern->isChecked(), cbErnaering->isChecked(),
                           cbLabKunde->isChecked()};
    if (!dsoEdit->write(ds->field(QStringLiteral("INSPSTED")), InspStedFor(c))) {
        LoadCategories();
        return;
    }
    dsoEdit->write(ds->field(QStringLiteral("KATEGORIER")), CategoriesText(c));
    ShowTypeOfBusiness();
    ApplyVisibility();
}

void TfrmAdrEditMain::CopyAddress(bool toPostal)
{
    DataSet* ds = dsoEdit->dataSet();
    if (!ds || !dsoEdit->edit()) return;
    const QString from = toPostal ? QStringLiteral("ADR2") : QStringLiteral("ADRESSE");
    const QString to = toPostal ? QStringLiteral("ADRESSE") : QStringLiteral("ADR2");
    dsoEdit->write(ds->field(to), ds->field(from).asString());
}

void TfrmAdrEditMain::OpenCodeWizard()
{
    if (!AdrExtensions().CodeWizard) {
        ShowNotYetAvailable();
        return;
    }
    DataSet* ds = dsoEdit->dataSet();
    if (!ds || !ds->editing()) return;
    if (const std::optional<QString> code = AdrExtensions().CodeWizard(this))
        dsoEdit->write(ds->field(QStringLiteral("REKV")), *code);
}

void TfrmAdrEditMain::OpenBusinessRegister()
{
    TableDataSet* t = EditTable();
    if (!AdrExtensions().BusinessRegister) ShowNotYetAvailable();
    else if (t) {
        AdrExtensions().BusinessRegister(this, *t);
        // A postcode taken from the register brings its municipality.
        PostnrExit();
    }
}

void TfrmAdrEditMain::OpenNaceDialog()
{
    if (!AdrExtensions().NaceDialog) {
        ShowNotYetAvailable();
        return;
    }
    DataSet* ds = dsoEdit->dataSet();
    if (!ds) return;
    if (const std::optional<QString> code = AdrExtensions().NaceDialog(this))
        dsoEdit->write(ds->field(QStringLiteral("NACE")), *code);
}

QString TfrmAdrEditMain::WebSearchAddress(const QString& name)
{
    QUrl url(QStringLiteral("https://www.google.com"));
    const QString q = name.trimmed();
    if (q.isEmpty()) return url.toString();
    url.setPath(QStringLiteral("/search"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("hl"), QStringLiteral("en"));
    query.addQueryItem(QStringLiteral("ie"), QStringLiteral("UTF-8"));
    query.addQueryItem(QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(q)));
    query.addQueryItem(QStringLiteral("btnG"), QString());
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

void TfrmAdrEditMain::OpenWebSearch()
{
    DataSet* ds = dsoEdit->dataSet();
    VxWWW2->setAdress(WebSearchAddress(ds ? ShownText(*ds, "NAVN") : QString()));
}

void TfrmAdrEditMain::EmailChanged()
{
    if (!isVisible()) return;
    const QString text = dbeEpost->text().trimmed();
    const bool mail = text.contains(QLatin1Char('@'));
    VxWWW1->setEnabled(mail);
    // The address goes into the mail link encoded, so nothing in it adds
    // recipients or other headers.
    VxWWW1->setAdress(mail ? QString::fromLatin1(QUrl::toPercentEncoding(text, "@.+-_~")) : QString());
}

std::vector<TDivDataValue> TfrmAdrEditMain::DivDataValues() const
{
    std::vector<TDivDataValue> values;
    values.push_back({TDivDataValue::Edit, kDivDiscount, edRabatt->text(), false});
    values.push_back({TDivDataValue::Combo, kDivLanguage, cbSprak->ValueOf(cbSprak->currentText()), false});
    return values;
}

QString TfrmAdrEditMain::UpdateDivData(const QString& current, const QString& key) const
{
    std::vector<TDivDataValue> values;
    if (key == kDivDataKey) values = DivDataValues();
    return ::UpdateDivData(current, values);
}

void TfrmAdrEditMain::DivDataEdited()
{
    if (loading_) return;
    if (const QString upper = edRabatt->text().toUpper(); upper != edRabatt->text()) {
        const int cursor = edRabatt->cursorPosition();
        edRabatt->setText(upper);
        edRabatt->setCursorPosition(cursor);
    }
    DataSet* ds = dsoEdit->dataSet();
    if (!ds) return;
    zv::db::Field& divdata = ds->field(kDivDataKey);
    const QString updated = UpdateDivData(divdata.asString(), kDivDataKey);
    if (updated != divdata.asString()) dsoEdit->write(divdata, updated);
}

void TfrmAdrEditMain::RunHistory()
{
    auto* history = tsHistorikk->findChild<TfrHistor*>();
    const TableDataSet* t = EditTable();
    if (!history || !t) return;
    history->HistoryKey = ShownText(*t, "REKV");
    history->HistoryTitle = windowTitle();
    history->Run();
}

void TfrmAdrEditMain::PageShown(int index)
{
    QWidget* page = pcMain->widget(index);
    try {
        if (page == tsRegistreringer && !registrationsShown_) {
            registrationsShown_ = true;
            tabs_->Arm();
        }
        if (page == tsTilsyn) ShowInspectionData();
        if (page == tsHistorikk) RunHistory();
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Side i ") + windowTitle(), e);
    }
}

// ---------------------------------------------------------------- following the record

void TfrmAdrEditMain::OnRecordChange()
{
    DataSet* ds = dsoEdit->dataSet();
    if (!ds || !ds->active()) return;
    // What the user types stays while the record is edited.
    if (!ds->editing()) LoadDivData();
    UpdateCaption();
    FillStatusBar();
    btnVeileder->setEnabled(dbeKode->isEnabled() && Inserting());
    if (!ds->editing()) {
        LoadCategories();
        if (pcMain->currentWidget() == tsTilsyn && ShownText(*ds, "VIRID") != mhvVirid_) ShowInspectionData();
    }
    if (pcMain->currentWidget() == tsHistorikk) pcMain->setCurrentWidget(tsAdresse);
    vxKontaktperson->FindPrefix = ShownText(*ds, "REKV");
    EmailChanged();
    try {
        ApplyVisibility();
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Synlighet i ") + windowTitle(), e);
    }
}

void TfrmAdrEditMain::LoadDivData()
{
    DataSet* ds = dsoEdit->dataSet();
    const QString divdata = ds ? ShownText(*ds, "DIVDATA") : QString();
    loading_ = true;
    edRabatt->setText(DivDataPart(divdata, kDivDiscount).trimmed());
    cbSprak->setCurrentIndex(int(cbSprak->Values().indexOf(DivDataPart(divdata, kDivLanguage).trimmed())));
    loading_ = false;
}

void TfrmAdrEditMain::LoadCategories()
{
    DataSet* ds = dsoEdit->dataSet();
    loading_ = true;
    const QString kategorier = ds ? ShownText(*ds, "KATEGORIER") : QString();
    const TAdrCategories c = kategorier.trimmed().size() > 2 ? ReadCategories(kategorier) : TAdrCategories{};
    cbMiljo->setChecked(c[acMiljoHelse]);
    cbSmittevern->setChecked(c[acSmittevern]);
    cbErnaering->setChecked(c[acErnaering]);
    cbLabKunde->setChecked(c[acLabKunde]);
    loading_ = false;
    ShowTypeOfBusiness();
}

void TfrmAdrEditMain::ShowTypeOfBusiness()
{
    const TAdrCategories c{cbMiljo->isChecked(), cbSmittevern->isChecked(), cbErnaering->isChecked(),
                           cbLabKunde->isChecked()};
    lblType->setText(InspStedCaption(c));
    imgTilsyn->setVisible(HasInspectionCategory(c));
}

void TfrmAdrEditMain::ApplyVisibility()
{
    DataSet* ds = dsoEdit->dataSet();
    if (!ds) return;
    cbLabKunde->setVisible(FormHasRight(akLab, rtChange));
    for (QCheckBox* b : {cbMiljo, cbSmittevern, cbErnaering}) b->setVisible(FormHasRight(akMhv, rtChange));
    gbType->setVisible(FormHasRight(akLab, rtChange) || FormHasRight(akMhv, rtChange));
    pcMain->setTabVisible(pcMain->indexOf(tsLab), cbLabKunde->isChecked() && FormHasRight(akLab, rtRead));
    const bool site = ShownText(*ds, "INSPSTED").trimmed() == QLatin1String("H");
    pcMain->setTabVisible(pcMain->indexOf(tsTilsyn), site);
    for (const TTabRight& r : kTabRights)
        tabs_->SetTabVisible(QString::fromUtf8(r.caption), FormHasRight(r.area, rtRead));
    tabs_->SetTabVisible(QStringLiteral("Tilsyn"),
                         HasInspectionCategory(ShownText(*ds, "KATEGORIER")) && FormHasRight(akMhv, rtRead));
    const QString tilknyttet = ShownText(*ds, "TILKNYTTET").trimmed();
    tabs_->SetTabVisible(QStringLiteral("Tilknyttet til"), !tilknyttet.isEmpty());
    tabs_->SetTabVisible(QStringLiteral("Tilknyttede adressater"),
                         tilknyttet.isEmpty() && module_->HasAttachedAddressees(ShownText(*ds, "REKV")));
}

void TfrmAdrEditMain::FillStatusBar()
{
    DataSet* ds = dsoEdit->dataSet();
    if (!ds) return;
    const QDate date = ds->isEmpty() ? QDate() : ds->field(QStringLiteral("STATUSDATO")).asDate();
    pnlStatus->setText(QStringLiteral("  Status: ") + AdrStatusName(ShownText(*ds, "STATUS")) + QStringLiteral("  ") +
                       (date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString()));
    QString virid = ShownText(*ds, "VIRID");
    const QString parent = ShownText(*ds, "TILKNYTTET");
    if (!parent.trimmed().isEmpty() && dmLookup && dmLookup->FindAdr(parent, false))
        virid = dmLookup->tNMkadr->field(QStringLiteral("VIRID")).asString();
    pnlId->setText(AdrIdText(HostMunicipality, virid));
}

void TfrmAdrEditMain::OnEditStateChange()
{
    DataSet* ds = dsoEdit->dataSet();
    if (!ds) return;
    const bool editing = ds->editing();
    // The lists follow the saved record only: while the addressee is edited
    // the page shows only when its remarks are in front.
    const bool remarks = pcRegistreringer->currentWidget() == tabs_->Page(QStringLiteral("Merknader"));
    pcMain->setTabVisible(pcMain->indexOf(tsRegistreringer), !editing || remarks);
    btnVeileder->setEnabled(Inserting());
    if (Inserting() && !loading_) {
        LoadDivData();
        dbeKode->setEnabled(true);
        if (isVisible()) dbeKode->setFocus();
        loading_ = true;
        cbMiljo->setChecked(FormHasRight(akMhv, rtCreate));
        for (QCheckBox* b : {cbSmittevern, cbErnaering, cbLabKunde}) b->setChecked(false);
        loading_ = false;
        ShowTypeOfBusiness();
    }
    UpdateCaption();
}

void TfrmAdrEditMain::OnMhvStateChange()
{
    // One save stores both: the addressee follows its inspection-site data
    // into edit state.
    DataSet* mhv = dsoMhv->dataSet();
    DataSet* adr = dsoEdit->dataSet();
    if (mhv && adr && mhv->editing() && adr->state() == DataSetState::Browse) dsoEdit->edit();
}

// The inspection-site data of the addressee. A record is made only when the
// user types into the page (an empty scope inserts at the first key), so
// looking at the page never leaves a record behind.
void TfrmAdrEditMain::ShowInspectionData()
{
    TableDataSet* mhv = module_->tNmkMhv;
    if (mhv->editing()) mhv->cancel();
    const QString virid = ShownText(*module_->tNMkadr, "VIRID");
    mhvVirid_ = virid;
    mhv->refresh();
    if (virid.trimmed().isEmpty()) mhv->setScope(QStringLiteral("1"), QStringLiteral("0"));
    else mhv->setScope(virid, virid);
}

void TfrmAdrEditMain::UpdateCaption()
{
    DataSet* ds = dsoEdit->dataSet();
    if (!ds || !ds->active()) return;
    if (Inserting()) {
        setWindowTitle(QStringLiteral("Adressat: Ny..."));
        return;
    }
    setWindowTitle(QStringLiteral("Adressat: ") + ShownText(*ds, "NAVN").trimmed() + QLatin1Char(' ') +
                   ShownText(*ds, "NAVN2").trimmed());
}

// ---------------------------------------------------------------- saving and closing

bool TfrmAdrEditMain::Validate()
{
    ErrorText.clear();
    DataSet* ds = dsoEdit->dataSet();
    if (!ds) return true;
    const QString rekv = ShownText(*ds, "REKV").trimmed();
    const QString navn = ShownText(*ds, "NAVN");
    if (rekv.size() != kRekvWidth || navn.trimmed().isEmpty())
        ErrorText = QStringLiteral("Du må minst fylle ut:\rKode (6 tegn)\rNavn");
    else if (!ActiveBoxAgrees(navn, cbAktiv->isChecked()))
        ErrorText = QStringLiteral("Felt \"Aktiv\" er ikke riktig fyllt ut");
    else if (Inserting() && module_->RekvExists(rekv))
        ErrorText = QStringLiteral("Koden ") + rekv + QStringLiteral(" finnes fra før!");
    return ErrorText.isEmpty();
}

bool TfrmAdrEditMain::Save()
{
    if (!TfrmEdit::Save()) return false;
    TableDataSet* mhv = module_->tNmkMhv;
    if (!mhv->editing()) return true;
    try {
        mhv->post();
    } catch (const zv::db::Abort&) {
        return false;
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Tilsynsdata til ") + windowTitle(), e);
        Dialogs::current().message(QStringLiteral("Kunne ikke lagre posten!"));
        return false;
    }
    return true;
}

void TfrmAdrEditMain::CheckSave()
{
    TfrmEdit::CheckSave();
    if (CanClose && module_->tNmkMhv->editing()) module_->tNmkMhv->cancel();
}

void TfrmAdrEditMain::closeEvent(QCloseEvent* event)
{
    TfrmEdit::closeEvent(event);
    if (!event->isAccepted()) return;
    TableDataSet* waterWorks = module_->tNMK56;
    if (!waterWorks->editing()) return;
    try {
        if (Dialogs::current().yesNo(QStringLiteral("Vil du lagre endringene?"), zv::sys::applicationTitle()))
            waterWorks->post();
        else
            waterWorks->cancel();
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Vannverk i ") + windowTitle(), e);
        Dialogs::current().message(QStringLiteral("Mangler DataSource i ") + objectName());
    }
}

// ---------------------------------------------------------------- printing

void TfrmAdrEditMain::PrintRecord()
{
    TfrmEdit::PrintRecord();
    DataSet* ds = dsoEdit->dataSet();
    if (!ds || !ds->active() || ds->isEmpty()) return;
    auto code = [&](const char* field, const QString& text) {
        const QString c = ShownText(*ds, field).trimmed();
        return c.isEmpty() ? QString() : c + QStringLiteral(" ") + text;
    };
    QString officer, place, municipality, invoiceName, parentName, trade;
    if (dmLookup) {
        dmLookup->GetSaksbehNavn(ShownText(*ds, "SAKSBEH"), officer);
        dmLookup->GetPoststed(ShownText(*ds, "POSTNR"), place);
        dmLookup->GetKommune(ShownText(*ds, "KOMMUNENR"), municipality);
        trade = dmLookup->CodeText(QStringLiteral("B"), ShownText(*ds, "BRANSJE"));
    }
    AdrName(ShownText(*ds, "FAKTADDR"), false, invoiceName);
    AdrName(ShownText(*ds, "TILKNYTTET"), false, parentName);

    PrintWinLine(QStringLiteral("%"), windowTitle());
    PrintWinLine(QStringLiteral("=="), QStringLiteral("Adressatopplysninger:"));
    PrintWinLine(QStringLiteral("Kode:"), ShownText(*ds, "REKV") + QStringLiteral("  (") + pnlId->text() +
                                              QStringLiteral(")"));
    PrintWinLine(QStringLiteral("Aktiv:"), cbAktiv->isChecked() ? QStringLiteral("Ja") : QStringLiteral("Nei"));
    PrintWinLine(QStringLiteral("Saksbehandler"), officer);
    PrintWinLine(QStringLiteral("Navn:"), ShownText(*ds, "NAVN") + QLatin1Char(' ') + ShownText(*ds, "NAVN2"));
    PrintWinLine(QStringLiteral("Besøksadresse:"), ShownText(*ds, "ADR2"));
    PrintWinLine(QStringLiteral("Postadresse:"), ShownText(*ds, "ADRESSE"));
    PrintWinLine(QStringLiteral("Postnr:"), code("POSTNR", place));
    PrintWinLine(QStringLiteral("Kommune:"), code("KOMMUNENR", municipality));
    PrintWinLine(QStringLiteral("Fakturaadresse:"), code("FAKTADDR", invoiceName));
    PrintWinLine(QStringLiteral("Bransje:"), code("BRANSJE", trade));
    PrintWinLine(QStringLiteral("Telefon:"), ShownText(*ds, "TELEFON"));
    PrintWinLine(QStringLiteral("Fax:"), ShownText(*ds, "TELEFAX"));
    PrintWinLine(QStringLiteral("E-post:"), ShownText(*ds, "EPOST"));
    PrintWinLine(QStringLiteral("Tilknyttet:"), code("TILKNYTTET", parentName));
    const QString merknad = ShownText(*ds, "MERKNAD");
    if (!merknad.trimmed().isEmpty()) {
        PrintWinLine(QStringLiteral("=="), QStringLiteral("Merknader:"));
        for (const QString& l : merknad.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
            PrintWinLine(QString(), l);
    }
    if (ShownText(*ds, "INSPSTED").trimmed() == QLatin1String("H"))
        PrintWinLine(QStringLiteral("=="), QStringLiteral("Miljørettet helsevern:"));
    PrintWinLine(QStringLiteral("#"), QStringLiteral("open"));
}
