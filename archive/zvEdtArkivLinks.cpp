// The archive card window's links to the rest of the office: attachments,
// copy recipients, circular letters and the hand-over to an inspection.
#include "zvEdtArkiv.h"

#include "ArchiveDocuments.h"
#include "CardAttachments.h"
#include "CircularLetters.h"
#include "uWordProcessor.h"
#include "zvDmRskrv.h"
#include "zvdmEdtArkiv.h"

#include "core/ArchiveDocumentPath.h"
#include "core/FieldText.h"
#include "core/ServerWork.h"
#include "core/uGlobals.h"
#include "core/uTraceList.h"
#include "core/zvDmLookup.h"

#include "db/Errors.h"
#include "db/TableDataSet.h"
#include "db/TextFit.h"
#include "framework/FormClassRegistry.h"
#include "framework/uFormServices.h"
#include "framework/uFrmBrowse.h"
#include "framework/uGauge.h"
#include "office/OfficeError.h"
#include "office/ZipArchive.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"
#include "sys/Folders.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QStackedLayout>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

using zv::db::DataSetState;
using zv::db::TableDataSet;
using zv::office::OfficeError;
using zv::office::ZipArchive;
using zv::sys::Dialogs;

namespace {

const QString kVedlegg = QStringLiteral("Vedlegg");
const QString kKopiTil = QStringLiteral("Kopi til...");

// A panel whose caption shows until a list is docked over it.
QWidget* ListPanel(QWidget* page, const char* name, const QString& caption)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QWidget(page);
    panel->setObjectName(QString::fromLatin1(name));
    auto* stack = new QStackedLayout(panel);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(caption, panel);
    text->setAlignment(Qt::AlignCenter);
    stack->addWidget(text);
    layout->addWidget(panel);
    return panel;
}

QTreeWidget* RecipientView(QWidget* page, const char* name, const QStringList& columns, const QList<int>& widths)
{
    auto* layout = new QVBoxLayout(page);
    auto* view = new QTreeWidget(page);
    view->setObjectName(QString::fromLatin1(name));
    view->setRootIsDecorated(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHeaderLabels(columns);
    for (int i = 0; i < widths.size(); ++i)
        view->header()->resizeSection(i, widths[i]);
    layout->addWidget(view);
    return view;
}

QString RecipientFilePath()
{
    return zv::sys::Folders::findFile(LocalPath, QStringLiteral("rundskrv.dbf"));
}

} // namespace

// ---------------------------------------------------------------- pages

void TfrmEdtArkiv::BuildLinkPages()
{
    tsVedlegg = new QWidget(PageControl1);
    tsVedlegg->setObjectName(QStringLiteral("tsVedlegg"));
    pnlDok = ListPanel(tsVedlegg, "pnlDok", QStringLiteral("Dobbeltklikk for å aktivere"));
    // Files and mails dropped on the page become the card's attachments.
    tsVedlegg->setAcceptDrops(true);
    tsVedlegg->installEventFilter(this);
    PageControl1->addTab(tsVedlegg, kVedlegg);
    tsKopier = new QWidget(PageControl1);
    tsKopier->setObjectName(QStringLiteral("tsKopier"));
    pnlKopier = ListPanel(tsKopier, "pnlKopier", QString());
    PageControl1->addTab(tsKopier, kKopiTil);
    tsRundskriv = new QWidget(PageControl1);
    tsRundskriv->setObjectName(QStringLiteral("tsRundskriv"));
    lvRundskriv = RecipientView(tsRundskriv, "lvRundskriv",
                                {QStringLiteral("Rekv"), QStringLiteral("Adressat"), QStringLiteral("Dato")}, {100, 450, 75});
    PageControl1->addTab(tsRundskriv, QStringLiteral("Rundskriv"));
    tsRundskrivMail = new QWidget(PageControl1);
    tsRundskrivMail->setObjectName(QStringLiteral("tsRundskrivMail"));
    lvRundskrivMail = RecipientView(
        tsRundskrivMail, "lvRundskrivMail",
        {QStringLiteral("Rekv"), QStringLiteral("Adressat"), QStringLiteral("EPost"), QStringLiteral("Dato")},
        {100, 300, 300, 75});
    PageControl1->addTab(tsRundskrivMail, QStringLiteral("Rundskriv - Mail"));
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) { OnPageChanged(index); });
}

void TfrmEdtArkiv::OnPageChanged(int index)
{
    QWidget* page = PageControl1->widget(index);
    if (page == tsVedlegg) {
        DockCardList(QStringLiteral("TfrmBrwVedlegg"), pnlDok, QStringLiteral("frmBrwVedlegg"), attachments_);
        RefreshAttachments();
    } else if (page == tsKopier) {
        DockCardList(QStringLiteral("TfrmBrwKopier"), pnlKopier, QStringLiteral("frmBrwKopier"), copies_);
    }
    else if (page == tsRundskriv)
        FillCircularTab(false);
    else if (page == tsRundskrivMail)
        FillCircularTab(true);
}

TfrmBrowse* TfrmEdtArkiv::AttachmentList() const
{
    return attachments_;
}

TfrmBrowse* TfrmEdtArkiv::CopyList() const
{
    return copies_;
}

// The list of the class docked over `panel`, tied to the card; `docked`
// keeps it.
void TfrmEdtArkiv::DockCardList(const QString& className, QWidget* panel, const QString& name,
                                QPointer<TfrmBrowse>& docked)
{
    TfrmBrowse* list = ShowListClass(this, className, panel, name);
    if (list && list != docked) {
        docked = list;
        LinkChild(list, QStringLiteral("AAR+JRNLNR"));
    }
    if (auto* stack = qobject_cast<QStackedLayout*>(panel->layout()); stack && list && stack->indexOf(list) >= 0)
        stack->setCurrentWidget(list);
}

// The tab's title says whether the card has attachments.
void TfrmEdtArkiv::RefreshAttachments()
{
    if (attachments_ && attachments_->ListTable()) {
        attachments_->ListTable()->refresh();
        attachments_->UpdateActions();
    }
    TableDataSet& rows = *dm_->tNmkVedl;
    bool any = false;
    if (rows.active() && EditTable() && EditTable()->state() != DataSetState::Insert) {
        const QString key = Text("AAR") + Text("JRNLNR");
        rows.refresh();
        any = rows.findKey(key, true);
    }
    PageControl1->setTabText(PageControl1->indexOf(tsVedlegg), any ? QStringLiteral("* Vedlegg *") : kVedlegg);
}

void TfrmEdtArkiv::FillCircularTab(bool mail)
{
    QTreeWidget* view = mail ? lvRundskrivMail : lvRundskriv;
    view->clear();
    TableDataSet& log = mail ? *dm_->tNMKRskrvMail : *dm_->tNMkRskrv;
    TableDataSet* card = EditTable();
    if (!log.active() || !card || card->state() == DataSetState::Insert || !dmLookup)
        return;
    const QString key = Text("AAR") + Text("JRNLNR");
    log.setScope(key, key);
    for (log.first(); !log.eof(); log.next()) {
        if (!dmLookup->FindAdr(::Text(log, "VIRID"), true))
            continue;
        const TableDataSet& adr = dmLookup->AdrTable(true);
        QString poststed;
        dmLookup->GetPoststed(::Text(adr, "POSTNR"), poststed);
        const QString date = log.field(QStringLiteral("DATO")).asDate().toString(QStringLiteral("dd.MM.yyyy"));
        QStringList columns{::Text(adr, "REKV")};
        if (mail)
            columns << CircularLetters::MailRecipientText(::Text(adr, "NAVN"), ::Text(adr, "NAVN2"), ::Text(adr, "POSTNR"),
                                                          poststed)
                    << ::Text(adr, "EPOST").trimmed();
        else
            columns << CircularLetters::LetterRecipientText(::Text(adr, "NAVN"), ::Text(adr, "NAVN2"),
                                                            ::Text(adr, "ADR2"), ::Text(adr, "POSTNR"), poststed);
        columns << date;
        view->addTopLevelItem(new QTreeWidgetItem(columns));
    }
}

void TfrmEdtArkiv::UpdateRelations()
{
    TfrmEdit::UpdateRelations();
    TableDataSet* card = EditTable();
    if (!card || card->editing())
        return;
    TableDataSet& log = *dm_->tNMkRskrv;
    bool any = false;
    if (log.active() && card->active() && !card->isEmpty()) {
        const QString key = Text("AAR") + Text("JRNLNR");
        log.setScope(key, key);
        any = !log.isEmpty();
    }
    PageControl1->setTabVisible(PageControl1->indexOf(tsRundskriv), any);
    QWidget* page = PageControl1->currentWidget();
    if (page == tsRundskriv || page == tsRundskrivMail)
        FillCircularTab(page == tsRundskrivMail);
    else if (page == tsVedlegg)
        RefreshAttachments();
}

// ---------------------------------------------------------------- attachments

void TfrmEdtArkiv::AddToZip(const QString& fileName, bool freshen)
{
    const QString entry = CardAttachments::EntryName(fileName, NameCodePage());
    PutInZip(fileName, {entry, QString(), false}, freshen);
}

void TfrmEdtArkiv::PutInZip(const QString& fileName, const CardAttachments::TPlace& place, bool freshen)
{
    const QString doc = DocumentPath();
    if (doc.endsWith(QLatin1Char('/')))
        throw OfficeError(QStringLiteral("Arkivkortet må lagres før det kan få vedlegg."));
    QString refused;
    if (!MakeDocumentFolder(DocPath, doc, refused))
        throw OfficeError(refused);
    ZipArchive archive = ZipArchive::open(CardAttachments::ZipPath(doc), true);
    if (freshen && archive.find(place.Entry) < 0)
        return;
    archive.addFile(fileName, place.Entry, place.Comment);
    archive.commit();
}

zv::db::CodePage TfrmEdtArkiv::NameCodePage() const
{
    return dm_->tNmkVedl->active() ? dm_->tNmkVedl->codePage() : zv::db::CodePage::Cp850;
}

QStringList TfrmEdtArkiv::AttachmentRowNames()
{
    TableDataSet& rows = *dm_->tNmkVedl;
    const QString key = Text("AAR") + Text("JRNLNR");
    rows.refresh();
    rows.setScope(key, key);
    QStringList names;
    for (rows.first(); !rows.eof(); rows.next())
        names << ::Text(rows, "FILNAVN").trimmed();
    rows.clearScope();
    return names;
}

// Whether the card shown can take attachments now; the user is told why not.
bool TfrmEdtArkiv::TakesAttachments()
{
    TableDataSet* card = EditTable();
    if (!card || !card->active() || card->isEmpty() || card->state() != DataSetState::Browse) {
        Dialogs::current().message(QStringLiteral("Lagre arkivkortet først!"));
        return false;
    }
    if (!FormHasRight(akArkiv, rtChange)) {
        Dialogs::current().message(QStringLiteral("Du har ikke rettigheter til å endre arkivkortet."));
        return false;
    }
    return true;
}

void TfrmEdtArkiv::AppendAttachmentRow(const QString& entry, const QString& title)
{
    TableDataSet& rows = *dm_->tNmkVedl;
    try {
        rows.append();
        rows.field(QStringLiteral("DATO")).setValue(zv::sys::Clock::current().today());
        rows.field(QStringLiteral("FILNAVN")).setValue(entry);
        // A title typed or taken from a mail holds only what the tables can.
        rows.field(QStringLiteral("MERKNAD")).setValue(zv::db::storableText(title, rows.codePage()));
        rows.field(QStringLiteral("AAR")).setValue(Text("AAR"));
        rows.field(QStringLiteral("JRNLNR")).setValue(Text("JRNLNR"));
        rows.post();
    } catch (...) {
        if (rows.editing())
            rows.cancel();
        throw;
    }
}

void TfrmEdtArkiv::AppendRowOfNewEntry(const QString& entry, const QString& title)
{
    try {
        AppendAttachmentRow(entry, title);
    } catch (const std::exception& e) {
        const auto* data = dynamic_cast<const zv::db::DataError*>(&e);
        const QString why = data ? data->message() : QString::fromUtf8(e.what());
        try {
            ZipArchive archive = ZipArchive::open(CardAttachments::ZipPath(DocumentPath()));
            if (archive.remove(entry))
                archive.commit();
        } catch (const OfficeError& left) {
            throw OfficeError(QStringLiteral("Vedlegget ble ikke registrert:\r") + why
                              + QStringLiteral("\rFilen ligger i arkivet og kunne ikke tas ut igjen: ") + left.message());
        }
        throw OfficeError(QStringLiteral("Vedlegget ble ikke lagret:\r") + why);
    }
}

bool TfrmEdtArkiv::AddAttachmentFile(QWidget* form, const QString& fileName)
{
    Q_UNUSED(form);
    if (!TakesAttachments())
        return false;
    CardAttachments::TPlace place;
    try {
        const QString zip = CardAttachments::ZipPath(DocumentPath());
        std::optional<ZipArchive> archive;
        if (ArchiveFiles::Exists(zip))
            archive.emplace(ZipArchive::open(zip));
        place = CardAttachments::PlaceOf(fileName, archive ? &*archive : nullptr, AttachmentRowNames(), NameCodePage());
        if (place.Replaces) {
            // The entry by its own name, and by the whole name of the file
            // it came from when it had to be shortened.
            const QString entry = place.Comment.isEmpty() ? place.Entry
                                                          : place.Entry + QStringLiteral(" (") + place.Comment + QLatin1Char(')');
            if (Dialogs::current().yesNo(entry + QStringLiteral(" finnes fra før. Vil du overskrive?")))
                PutInZip(fileName, place, true);
            return true;
        }
        PutInZip(fileName, place, false);
    } catch (const OfficeError& e) {
        Dialogs::current().message(e.message());
        return false;
    }
    QString title = QFileInfo(fileName).fileName();
    if (!Dialogs::current().inputQuery(kVedlegg, QStringLiteral("Skriv inn en enkel overskrift/tittel for vedlegget:"), title))
        title = QFileInfo(fileName).fileName();
    try {
        AppendRowOfNewEntry(place.Entry, title);
    } catch (const OfficeError& e) {
        Dialogs::current().warning(e.message());
        RefreshAttachments();
        return false;
    }
    RefreshAttachments();
    return true;
}

void TfrmEdtArkiv::AttachFile(const QString& fileName, const QString& title)
{
    const QString zip = CardAttachments::ZipPath(DocumentPath());
    std::optional<ZipArchive> archive;
    if (ArchiveFiles::Exists(zip))
        archive.emplace(ZipArchive::open(zip));
    CardAttachments::TPlace place =
        CardAttachments::PlaceOf(fileName, archive ? &*archive : nullptr, AttachmentRowNames(), NameCodePage());
    archive.reset();
    PutInZip(fileName, place, false);
    AppendRowOfNewEntry(place.Entry, title);
}

// An attachment archive left without entries is no attachment.
void TfrmEdtArkiv::DropEmptyArchive()
{
    try {
        TableDataSet* card = EditTable();
        if (!card || !card->active() || card->isEmpty() || card->state() == DataSetState::Insert)
            return;
        const QString zip = CardAttachments::ZipPath(ArchiveDocumentPath(DocPath, *card));
        if (ArchiveFiles::Exists(zip) && ZipArchive::open(zip).entries().isEmpty())
            QFile::remove(zip);
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Tomt vedleggsarkiv"), e);
    }
}

// ---------------------------------------------------------------- copies

void TfrmEdtArkiv::OfferFixedCopies()
{
    const int copyTab = PageControl1->indexOf(tsKopier);
    PageControl1->setTabText(copyTab, kKopiTil);
    TableDataSet& fixed = *dm_->tNMK55;
    if (!dmLookup || !fixed.active())
        return;
    const QString rekv = PadRight(Text("REKV"), 6);
    fixed.setScope(rekv, rekv);
    QStringList codes;
    QString lines;
    for (fixed.first(); !fixed.eof(); fixed.next()) {
        const QString kopitil = ::Text(fixed, "KOPITIL");
        QString name;
        dmLookup->AdrLabelName(kopitil, name);
        lines += QStringLiteral("\r * ") + name;
        if (!kopitil.trimmed().isEmpty())
            codes << kopitil;
    }
    if (codes.isEmpty()
        || !Dialogs::current().yesNo(QStringLiteral("Vil du sette inn disse faste kopiadressatene:") + lines,
                                     QStringLiteral("Kopi til")))
        return;
    TableDataSet& kopi = *dm_->tNmkKopi;
    for (const QString& code : codes) {
        QString virid;
        dmLookup->ConvertAdrKey(code, false, virid, true);
        // A fixed recipient no longer in the register would be a copy to nobody.
        if (virid.trimmed().isEmpty())
            continue;
        try {
            kopi.append();
            kopi.field(QStringLiteral("VIRID")).setValue(virid);
            kopi.field(QStringLiteral("AAR")).setValue(Text("AAR"));
            kopi.field(QStringLiteral("JRNLNR")).setValue(Text("JRNLNR"));
            kopi.post();
        } catch (const std::exception& e) {
            if (kopi.editing())
                kopi.cancel();
            Dialogs::current().warning(QStringLiteral("Kopimottakeren ble ikke lagret:\r") + QString::fromUtf8(e.what()));
            return;
        }
    }
    PageControl1->setTabText(copyTab, QStringLiteral("* Kopi til.. *"));
    if (copies_ && copies_->ListTable())
        copies_->ListTable()->refresh();
}

// ---------------------------------------------------------------- circulars

void TfrmEdtArkiv::UpdateCircularActions()
{
    if (!acRundskriv)
        return;
    const bool ready = !RecipientFilePath().isEmpty() && HasMainDocument();
    acRundskriv->setEnabled(ready);
    acRundskrivMail->setEnabled(ready);
}

void TfrmEdtArkiv::SendCircular()
{
    TableDataSet* card = EditTable();
    if (!card || card->state() != DataSetState::Browse || !HasMainDocument() || RecipientFilePath().isEmpty())
        return;
    struct TempFiles {
        ~TempFiles() { remove(); }
        static void remove()
        {
            QFile::remove(TdmRskrv::TempDotPath());
            QFile::remove(TdmRskrv::TempDocPath());
        }
    } temp;
    TempFiles::remove();
    const QString doc = DocumentPath();
    std::unique_ptr<TdmRskrv> module;
    try {
        module = std::make_unique<TdmRskrv>(this);
    } catch (const std::exception& e) {
        Dialogs::current().message(QStringLiteral("Kunne ikke åpne mottakerfilen:\r") + QString::fromUtf8(e.what()));
        return;
    }
    module->DocumentPath = doc;
    module->OpenDocument(doc);
    if (!module->WP1->ActiveDocument())
        return;
    const QString code = Text("REKV");
    QString name, address, postLine;
    if (dmLookup) {
        dmLookup->AdrLabelName(code, name);
        if (dmLookup->FindAdr(code, false)) {
            const TableDataSet& adr = dmLookup->AdrTable(false);
            address = ::Text(adr, "ADRESSE").trimmed();
            const QString postnr = ::Text(adr, "POSTNR").trimmed();
            QString poststed;
            dmLookup->GetPoststed(postnr, poststed);
            postLine = postnr + QLatin1Char(' ') + poststed;
        }
    }
    try {
        module->PrepareMainDocument(code, name, postLine, address);
    } catch (const TZvError& e) {
        Dialogs::current().message(CircularLetters::PrepareFailureText(e.text(), code, name, address, postLine));
        return;
    }
    TfrmGauge gauge(this);
    gauge.setWindowTitle(QStringLiteral("Leser datakilde..."));
    gauge.StatusText = QStringLiteral("Fletter");
    gauge.show();
    module->OnProgress = [&gauge](int percent, const QString& message) {
        gauge.Label1->setText(message);
        gauge.SetPercent(percent);
        QApplication::processEvents();
    };
    const bool made = module->RunMerge();
    gauge.hide();
    if (!made)
        return;
    TArchiveDocuments::current().Open(TdmRskrv::MergedDocPath());
    UpdateRelations();
    PageControl1->setTabVisible(PageControl1->indexOf(tsRundskriv), true);
    PageControl1->setCurrentWidget(tsRundskriv);
    FillCircularTab(false);
}

void TfrmEdtArkiv::SendCircularMail()
{
    TableDataSet* card = EditTable();
    if (!card || card->state() != DataSetState::Browse || !HasMainDocument() || RecipientFilePath().isEmpty())
        return;
    std::unique_ptr<TdmRskrv> module;
    try {
        module = std::make_unique<TdmRskrv>(this);
    } catch (const std::exception& e) {
        Dialogs::current().message(QStringLiteral("Kunne ikke åpne mottakerfilen:\r") + QString::fromUtf8(e.what()));
        return;
    }
    module->DocumentPath = DocumentPath();
    TfrmGauge gauge(this);
    gauge.setWindowTitle(QStringLiteral("Rundskriv E-post"));
    gauge.StatusText = QStringLiteral("Sender");
    module->OnProgress = [&gauge](int percent, const QString& message) {
        if (!gauge.isVisible())
            gauge.show();
        gauge.Label1->setText(message);
        gauge.SetPercent(percent);
        QApplication::processEvents();
    };
    module->SendCircularMail(module->DocumentPath, Text("OVERSKRIFT"), Text("MERKNAD"));
    gauge.hide();
    PageControl1->setCurrentWidget(tsRundskrivMail);
    FillCircularTab(true);
}

// ---------------------------------------------------------------- hand-over

void TfrmEdtArkiv::UpdateMhvButton()
{
    TableDataSet* t = EditTable();
    const bool visible = bDokument->isEnabled() && t && t->active() && t->state() == DataSetState::Browse
                         && Text("INNUT") == QLatin1String("M") && FormHasRight(akMhv, rtRead);
    acTilMhv->setVisible(visible);
}

void TfrmEdtArkiv::FillRefCard()
{
    TableDataSet* t = EditTable();
    if (!t || !dmLookup)
        return;
    const QString kind = Text("INNUT").trimmed();
    if (kind != QLatin1String("B") && kind != QLatin1String("M")) {
        const uint32_t recno = t->recNo();
        if (t->lockRecord(recno)) {
            try {
                t->edit();
                t->field(QStringLiteral("INNUT")).setValue(QStringLiteral("B"));
                t->post();
            } catch (const std::exception& e) {
                if (t->editing())
                    t->cancel();
                TraceFailure(QStringLiteral("Til MHV"), e);
            }
            t->unlockRecord(recno);
        }
    }
    TdmLookup& l = *dmLookup;
    l.ClearRefCard();
    l.RefRekv = Text("REKV");
    l.RefArksted = Text("ARKSTED").trimmed().isEmpty() ? Text("REKV") : Text("ARKSTED");
    l.RefOverskrift = Text("OVERSKRIFT");
    l.RefArksak = Text("ARKSAK");
    l.RefKFelles = Text("KFELLES");
    l.RefKFag = Text("KFAG");
    l.RefKTillegg = Text("KTILLEGG");
    l.RefKopiAdr1 = Text("KOPIADR1");
    l.RefKopiAdr2 = Text("KOPIADR2");
    l.RefSakAar = Text("SAKAAR");
    l.RefSakNr = Text("SAKNR");
    l.RefDeresRef = Text("DERESREF");
    l.RefAar = Text("AAR");
    l.RefJrnlNr = Text("JRNLNR");
    l.RefSaksbeh = Text("SAKSBEH");
    l.RefRecNo = int(t->recNo());
}

void TfrmEdtArkiv::TilMhv()
{
    TableDataSet* t = EditTable();
    if (!t || !t->active() || t->isEmpty() || !dmLookup)
        return;
    const QString company = Text("ARKSTED").trimmed().isEmpty() ? Text("REKV") : Text("ARKSTED");
    if (!dmLookup->IsInspectionSite(company)) {
        Dialogs::current().information(QStringLiteral("Bedrift er ikke registrert som \"MHV-virksomhet\""),
                                       QStringLiteral("Kan ikke åpne MHV..."));
        return;
    }
    const QString documents = DataTableFileName(QStringLiteral("NMKMHR.DBF"));
    if (documents.isEmpty()) {
        Dialogs::current().information(QStringLiteral("De nødvendige MHV-filer finnes ikke."), QStringLiteral("MHV filer..."));
        return;
    }
    QString tsnid;
    try {
        TableDataSet rows;
        UseDataFolder(rows);
        rows.setTableName(documents);
        rows.setReadOnly(true);
        rows.setIndexName(QStringLiteral("NMKMHR3"));
        rows.open();
        if (rows.findKey(Text("AAR") + Text("JRNLNR"), true))
            tsnid = ::Text(rows, "TSNID");
    } catch (const std::exception& e) {
        Dialogs::current().message(QStringLiteral("Kunne ikke lese tilsynsdokumentene:\r") + QString::fromUtf8(e.what()));
        return;
    }
    if (!tsnid.isEmpty()) {
        if (Dialogs::current().yesNo(QStringLiteral("Et MHV-tilsynsdokument med JrnlNr: ") + Text("JRNLNR")
                                         + QLatin1Char('/') + Text("AAR") + QStringLiteral("\rer allerede registrert.")
                                         + QStringLiteral("\rVil du åpne tilknyttet MHV-Registreringen ?"),
                                     QStringLiteral("Til MHV...")))
            dmLookup->OpenInspection(1, tsnid);
        return;
    }
    FillRefCard();
    const int handedOver = dmLookup->RefRecNo;
    dmLookup->OpenInspection(0, QString());
    // A card handed over but never merged stays no reference card for the
    // next inspection opened.
    if (dmLookup->RefRecNo == handedOver)
        dmLookup->ClearRefCard();
    t->refresh();
    OnDataChange();
    UpdateRelations();
}
