/*
 * Runs a merge and shows its progress in a small window. A card merge fills items from the record
 * tArkiv stands on, merges them through mrgArkiv and saves the main document. An inspection merge
 * first merges its order rows through mrgMHV into vedtak.doc. It then registers or reuses an
 * archive card, records a row in tNMkMhr and merges the main document with vedtak.doc put in.
 * Progress appears on labels keyed by step number, with step 10 as the last. Members such as
 * succeeded_, inspection_, CardRecNo and DocTitle carry state from one stage to the next, so the
 * inspection stages must run in their fixed order.
 */
#include "uFmerge.h"

#include "ArchiveDocuments.h"
#include "ArchiveMergeItems.h"
#include "ArchiveMergeLookups.h"
#include "LetterTemplates.h"
#include "uWordProcessor.h"
#include "zvDmFMerge.h"

#include "core/ArchiveDocumentPath.h"
#include "core/FieldText.h"
#include "core/JournalNumberRule.h"
#include "core/uGlobals.h"
#include "core/uTraceList.h"
#include "core/zvDmLookup.h"

#include "db/TableDataSet.h"
#include "office/OfficeError.h"
#include "office/TextDocument.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"
#include "sys/Folders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using zv::db::TableDataSet;
using zv::office::FindOptions;
using zv::office::TextDocument;
using zv::sys::DialogButton;
using zv::sys::Dialogs;

namespace {

// The steps' labels as they stand before the step is reached.
const struct {
    // Key into steps_; a step above 20 puts its label on pnlMhv, so SetMode('A') hides it.
    int step;
    const char* text;
} kSteps[] = {
    {21, "Start fletting mal: "}, {22, "Start fletting Vedtak.doc"}, {23, "Ferdig med: "},
    {24, "Registrerer Arkivkort"}, {25, "Registrerer Tilsynsdokument"}, {26, "Lager HovedDokument"},
    {1, "Start fletting"},        {2, "Åpner mal"},                  {3, "Henter data..."},
    {10, "Ferdig"},
};

// Shown once for each warning number ArchiveMergeItems returns; the merge goes on afterwards.
void MergeFieldWarning(int number)
{
    Dialogs::current().warning(QStringLiteral("Feil i flettefelt: ") + QString::number(number),
                               QStringLiteral("Feil i flettefelt..."));
}

// Restores the cursor when its scope ends, including by an exception, so the cursor is normal
// again before the final step and any dialog that follows.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TfrmMerging::TfrmMerging(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmMerging"));
    setWindowTitle(QStringLiteral("Fletter...   Vent..."));
    // close() takes the window down, so ShowDocument and OpenCard copy what they need first.
    setAttribute(Qt::WA_DeleteOnClose);
    dm_ = new TdmFMerge(this);
    dm_->DoCreate();
    mrgArkiv = new TMergeClass(this);
    mrgArkiv->setObjectName(QStringLiteral("mrgArkiv"));
    mrgMHV = new TMergeClass(this);
    mrgMHV->setObjectName(QStringLiteral("mrgMHV"));
    BuildControls();
    // Both merge objects report into the one bar; the percent is clamped to 0..100.
    for (TMergeClass* merge : {mrgArkiv, mrgMHV})
        merge->OnProgress = [this](int percent, const QString&) {
            ProgressBar1->setValue(qBound(0, percent, 100));
            // Repainted at once because the merge runs without returning to the event loop.
            ProgressBar1->repaint();
        };
    move(50, 50);
    // Starts in the inspection layout; only 'A' hides the panel.
    SetMode(QLatin1Char('M'));
}

TfrmMerging::~TfrmMerging() = default;

void TfrmMerging::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    pnlMhv = new QWidget(this);
    pnlMhv->setObjectName(QStringLiteral("pnlMhv"));
    auto* mhv = new QVBoxLayout(pnlMhv);
    mhv->setContentsMargins(0, 0, 0, 0);
    auto* card = new QVBoxLayout;
    // Every label starts disabled with its kSteps text until ShowStep reaches it; steps 1, 2, 3
    // and 10 go below the panel.
    for (const auto& s : kSteps) {
        auto* label = new QLabel(QString::fromUtf8(s.text), this);
        label->setObjectName(QStringLiteral("lblStep%1").arg(s.step));
        label->setEnabled(false);
        steps_[s.step] = label;
        (s.step > 20 ? mhv : card)->addWidget(label);
    }
    layout->addWidget(pnlMhv);
    layout->addLayout(card);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    layout->addWidget(ProgressBar1);
    auto* buttons = new QHBoxLayout;
    btnArkivkort = new QPushButton(QStringLiteral("Åpne arkivkortet"), this);
    btnArkivkort->setObjectName(QStringLiteral("btnArkivkort"));
    // Shown only after RegisterArchiveCard appends a new card.
    btnArkivkort->setVisible(false);
    btnArkivkort->setEnabled(false);
    btnVis = new QPushButton(QStringLiteral("Vis dokumentet"), this);
    btnVis->setObjectName(QStringLiteral("btnVis"));
    btnVis->setToolTip(QStringLiteral("Vis dokumentet"));
    btnVis->setEnabled(false);
    btnAvslutt = new QPushButton(QStringLiteral("&Avslutt"), this);
    btnAvslutt->setObjectName(QStringLiteral("btnAvslutt"));
    btnAvslutt->setDefault(true);
    // Enabled only by ShowStep(10).
    btnAvslutt->setEnabled(false);
    buttons->addWidget(btnArkivkort);
    buttons->addWidget(btnVis);
    buttons->addWidget(btnAvslutt);
    layout->addLayout(buttons);
    connect(btnAvslutt, &QPushButton::clicked, this, &QWidget::close);
    connect(btnVis, &QPushButton::clicked, this, [this] { ShowDocument(); });
    connect(btnArkivkort, &QPushButton::clicked, this, [this] { OpenCard(); });
}

void TfrmMerging::SetMode(QChar mode)
{
    // Any mode but 'A' gets the inspection layout with the panel shown.
    const bool card = mode == QLatin1Char('A');
    pnlMhv->setVisible(!card);
    resize(331, card ? 150 : 250);
}

// A step with no label is ignored. For step 10, succeeded_ must already hold the result, because
// it decides the colour and which buttons come alive.
void TfrmMerging::ShowStep(int step, const QString& text)
{
    const auto it = steps_.find(step);
    if (it == steps_.end())
        return;
    QLabel* label = it->second;
    label->setEnabled(true);
    label->setText(text);
    QPalette p = label->palette();
    // Only a failed final step is red; every other step is dark blue.
    p.setColor(QPalette::WindowText, step == 10 && !succeeded_ ? QColor(Qt::red) : QColor(0, 0, 0x80));
    label->setPalette(p);
    if (step == 10) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        btnAvslutt->setEnabled(true);
        btnVis->setEnabled(succeeded_);
        // The bar shows what was done: all of it once the document is made.
        if (succeeded_)
            ProgressBar1->setValue(ProgressBar1->maximum());
        // Enabled whether or not the merge succeeded; its visibility is set apart in
        // RegisterArchiveCard.
        btnArkivkort->setEnabled(true);
    }
    label->repaint();
}

// Empty for a step that has no label.
QString TfrmMerging::StepText(int step) const
{
    const auto it = steps_.find(step);
    return it == steps_.end() ? QString() : it->second->text();
}

QString TfrmMerging::DocumentPath() const
{
    // Depends on the record tArkiv stands on, so MergeMainDocument positions the card before
    // calling this.
    return ArchiveDocumentPath(DocPath, *dm_->tArkiv);
}

QString TfrmMerging::VedtakPath() const
{
    // A blank or all-space LocalPath falls back to the temp folder, e.g. "  " gives
    // tempFolder/vedtak.doc. MergeDecisions writes this path and FinishMainDocument reads it.
    const QString base = LocalPath.trimmed().isEmpty() ? zv::sys::Folders::tempFolder() : LocalPath;
    return QDir(base).filePath(QStringLiteral("vedtak.doc"));
}

// ---------------------------------------------------------------- archive card

bool TfrmMerging::MergeArchiveCard(int recNo, const QString& templatePath, const QString& documentPath)
{
    // Reset because one window may merge more than once, the nested call from MergeMainDocument
    // included.
    succeeded_ = false;
    TableDataSet& card = *dm_->tArkiv;
    // Kept for ShowDocument, which opens this file.
    documentPath_ = documentPath;
    bool made = false;
    {
        WaitCursor wait;
        try {
            // recNo -1 keeps the current record; MergeMainDocument relies on that after its own
            // gotoRecNo.
            if (recNo >= 0) {
                card.refresh();
                card.gotoRecNo(uint32_t(recNo));
            }
            ShowStep(1, QStringLiteral("Start fletting: ") + documentPath);
            bool go = true;
            mrgArkiv->ReplaceNewDoc = false;
            // A blank path, or one ending in '/', names no file, so nothing is merged.
            if (documentPath.trimmed().isEmpty() || documentPath.endsWith(QLatin1Char('/'))) {
                Dialogs::current().message(TArchiveDocuments::DocumentFolderMissingText());
                go = false;
            } else if (ArchiveFiles::Exists(documentPath)) {
                // A card's document is never replaced unasked.
                go = Dialogs::current().yesNo(documentPath + QStringLiteral(" finnes fra før. Vil du erstatte det?"),
                                              QStringLiteral("Flett dokument"), DialogButton::No);
                // Replace mode is used only after a yes; otherwise the save may only create a new
                // file.
                mrgArkiv->ReplaceNewDoc = go;
            }
            if (go) {
                mrgArkiv->NewDoc = documentPath;
                ShowStep(2, QStringLiteral("Åpner: ") + templatePath);
                // Show command 0 opens the template without an edit window.
                mrgArkiv->OpenDocument(templatePath, 0);
                // Null when the template was not found or could not be opened; then made stays
                // false.
                if (mrgArkiv->ActiveDocument()) {
                    // One row: Merge calls OnStartMerge exactly once for this card.
                    mrgArkiv->TotalRowCount = 1;
                    mrgArkiv->OnStartMerge = [this](TextDocument*, TMergeItems& items) {
                        ShowStep(3, QStringLiteral("Henter data..."));
                        FillArchiveItems(items);
                    };
                    // Runs in SaveResult just before the merged document is written.
                    mrgArkiv->AfterMerge = [this](TextDocument& merged) { FinishMainDocument(merged); };
                    made = mrgArkiv->Merge();
                }
            }
        } catch (const TZvError& e) {
            Dialogs::current().message(e.text());
        } catch (const std::exception& e) {
            Dialogs::current().message(QString::fromUtf8(e.what()));
        }
    }
    // Set even when no document was made.
    DocFileName = QFileInfo(documentPath).fileName();
    succeeded_ = made;
    // Cleared at the start of each Merge, so this list belongs to this merge only.
    const QStringList unfilled = mrgArkiv->UnfilledFields();
    ShowStep(10, !made                ? QStringLiteral("Dokumentet ble ikke laget.")
                 : unfilled.isEmpty() ? QStringLiteral("Ferdig.")
                                      : QStringLiteral("Ferdig. Flettefelt uten verdi: ") + unfilled.join(QStringLiteral(", ")));
    // The reference card has now been used, so it is cleared whatever the outcome.
    if (dmLookup)
        dmLookup->ClearRefCard();
    return made;
}

// The archive items of the card tArkiv stands on.
void TfrmMerging::FillArchiveItems(TMergeItems& items)
{
    // Without dmLookup the items stay empty. AddDataRow then adds no row, and Merge reports that
    // there is no data.
    items.Clear();
    if (!dmLookup)
        return;
    try {
        const TMergeLookups lookups(*dmLookup, *dm_->tNmk54, *dm_->tNmk12, *dm_->tNmkKopi);
        const TRecordValues card = RecordValues(*dm_->tArkiv);
        // The addressee is looked up from the card's REKV value.
        const TMergeValues values =
            ArchiveMergeItems(card, lookups.Addressee(card.value(QStringLiteral("REKV"))), lookups, InspectionDate);
        for (int warning : values.Warnings)
            MergeFieldWarning(warning);
        // SetField puts a space before each name and trims each value.
        for (const auto& [name, value] : values.Items)
            items.AddItem().SetField(name, value);
    } catch (const std::exception& e) {
        // Rethrown as TZvError so that MergeArchiveCard's first handler shows it.
        throw TZvError(QStringLiteral("Feil ved oppretting av flettefelter (zvDmMerge): ") + QString::fromUtf8(e.what()));
    }
}

// The merged main document before it is saved: the decisions of an
// inspection at "*vedtak*", the cursor's mark "*start*" taken out.
void TfrmMerging::FinishMainDocument(TextDocument& merged)
{
    // The "*vedtak*" marker is matched by case and as a whole word.
    FindOptions marker;
    marker.matchCase = true;
    marker.wholeWord = true;
    const QString vedtak = VedtakPath();
    bool inserted = false;
    // Only an inspection merge inserts, and only when MergeDecisions actually wrote the file.
    if (inspection_ && QFileInfo(vedtak).isFile()) {
        const TextDocument decisions = TextDocument::open(vedtak);
        inserted = merged.insertDocument(QStringLiteral("*vedtak*"), decisions, marker);
        // Removed after use, so a later merge cannot pick it up.
        QFile::remove(vedtak);
    }
    // Without an insert, the marker text is deleted so it does not stay in the saved document.
    if (!inserted)
        merged.replaceText(QStringLiteral("*vedtak*"), QString(), marker);
    FindOptions start;
    // "*start*" is matched without regard to case.
    start.matchCase = false;
    start.wholeWord = true;
    // A failure here is only traced; the document is still saved.
    try {
        merged.replaceText(QStringLiteral("*start*"), QString(), start);
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("*start*"), e);
    }
}

// ---------------------------------------------------------------- inspection

void TfrmMerging::MergeInspection(int recNo, const QString& templatePath, const QString& decisionTemplate)
{
    // Stays set for the window's life; FinishMainDocument checks it during the later card merge.
    inspection_ = true;
    succeeded_ = false;
    TableDataSet& mhv = *dm_->tMHV;
    mhv.refresh();
    if (recNo >= 0)
        mhv.gotoRecNo(uint32_t(recNo));
    TemplatePath = templatePath;
    // Read later by FillArchiveItems when the main document's items are built.
    InspectionDate = mhv.field(QStringLiteral("TSNDATO")).asDate();
    const TRecordValues inspection = RecordValues(mhv);
    QString officer;
    if (dmLookup)
        dmLookup->GetSaksbehNavn(Text(mhv, "SAKSBEH"), officer);
    // Captures a copy of the inspection record now, so later moves of tMHV do not change the
    // values. It sets the value only when InspectionItemValue returns one and otherwise keeps the
    // card value. It is set on mrgArkiv, so it applies to the main document's rows.
    mrgArkiv->OnMerge = [inspection, officer](TextDocument*, TMergeItem& item) {
        if (const std::optional<QString> value = InspectionItemValue(item.Name, inspection, officer))
            item.Value = value->trimmed();
    };
    // A sub-document of an earlier merge never goes into this one.
    QFile::remove(VedtakPath());
    try {
        // "#" skips the decisions; the card and the document row are still registered.
        if (templatePath != QLatin1String("#")) {
            {
                WaitCursor wait;
                ShowStep(21, QStringLiteral("Start fletting Mal: ") + templatePath);
                MergeDecisions(decisionTemplate);
            }
            // Lets the window repaint after the cursor is restored and before registration starts.
            QApplication::processEvents();
        }
        // Chains RegisterInspectionDocument and MergeMainDocument.
        RegisterArchiveCard();
    } catch (const zv::db::Abort&) {
        ShowStep(10, QStringLiteral("Arkivkortet ble ikke lagret."));
    } catch (const TZvError& e) {
        Dialogs::current().message(e.text());
        ShowStep(10, QStringLiteral("Arkivkortet ble ikke lagret."));
    } catch (const std::exception& e) {
        Dialogs::current().message(QString::fromUtf8(e.what()));
        ShowStep(10, QStringLiteral("Arkivkortet ble ikke lagret."));
    }
    // Removed again for the case where no insert used it.
    QFile::remove(VedtakPath());
    if (dmLookup)
        dmLookup->ClearRefCard();
    // With "#" nothing is left to show, so the window closes and frees itself.
    if (templatePath == QLatin1String("#"))
        close();
}

bool TfrmMerging::MergeDecisions(const QString& decisionTemplate)
{
    TableDataSet& orders = *dm_->tNmkMhp;
    const QString tsnid = Text(*dm_->tMHV, "TSNID");
    // Limits the orders to this inspection's TSNID on index NMKMHP2.
    orders.setIndexName(QStringLiteral("NMKMHP2"));
    orders.setScope(tsnid, tsnid);
    // The destructor restores the full scope and index NMKMHP on every return and on an exception.
    struct Unscope {
        TableDataSet& t;
        ~Unscope()
        {
            t.clearScope();
            t.setIndexName(QStringLiteral("NMKMHP"));
        }
    } unscope{orders};
    const int count = orders.recordCount();
    // No orders means no vedtak.doc is written, so FinishMainDocument deletes the marker.
    if (count == 0)
        return false;
    if (decisionTemplate.isEmpty()) {
        Dialogs::current().message(QStringLiteral("Malen har ingen vedtaksmal. Pålegg og vedtak blir ikke flettet inn."));
        return false;
    }
    QString company;
    AdrName(Text(*dm_->tMHV, "VIRID"), true, company);
    // One data row per order: OnStartMerge runs count times, and each call reads the current order
    // and then moves on. For example, 3 orders give 3 rows in order.
    mrgMHV->TotalRowCount = count;
    mrgMHV->NewDoc = VedtakPath();
    // A sub-document of this merge is overwritten without asking.
    mrgMHV->ReplaceNewDoc = true;
    mrgMHV->OpenDocument(decisionTemplate, 0);
    if (!mrgMHV->ActiveDocument())
        return false;
    ShowStep(22, QStringLiteral("Start fletting Vedtak.doc"));
    // The callback only moves forward, so the walk must start at the first order.
    orders.first();
    // orders is captured by reference, which works because Merge runs before this function
    // returns.
    mrgMHV->OnStartMerge = [&orders, company](TextDocument*, TMergeItems& items) {
        for (const auto& [name, value] : DecisionMergeItems(RecordValues(orders), company))
            items.AddItem().SetField(name, value);
        orders.next();
    };
    // Section breaks are removed before vedtak.doc is saved.
    mrgMHV->AfterMerge = [](TextDocument& merged) { merged.removeSectionBreaks(); };
    if (!mrgMHV->Merge())
        return false;
    ShowStep(23, QStringLiteral("Ferdig med: ") + VedtakPath());
    return true;
}

void TfrmMerging::RegisterArchiveCard()
{
    if (!dmLookup)
        return;
    TdmLookup& ref = *dmLookup;
    // A card handed over already (RefRecNo above 0) is reused; no new card is appended.
    if (ref.RefRecNo > 0) {
        ShowStep(24, QStringLiteral("ArkivKort allerede registrert"));
        CardRecNo = ref.RefRecNo;
        CardAar = ref.RefAar;
        CardJrnlNr = ref.RefJrnlNr;
    } else {
        ShowStep(24, QStringLiteral("Registrerer ArkivKort..."));
        TableDataSet& card = *dm_->tArkiv;
        const QDate today = zv::sys::Clock::current().today();
        try {
            card.append();
            // ARKSTED falls back to REKV when blank, and most reference values are copied as they
            // stand.
            auto set = [&card](const char* field, const QString& value) {
                card.field(QString::fromLatin1(field)).setValue(value);
            };
            set("REKV", ref.RefRekv);
            set("ARKSTED", ref.RefArksted.trimmed().isEmpty() ? ref.RefRekv : ref.RefArksted);
            set("OVERSKRIFT", ref.RefOverskrift);
            set("ARKSAK", ref.RefArksak);
            set("KFELLES", ref.RefKFelles.trimmed());
            set("KFAG", ref.RefKFag.trimmed());
            set("KTILLEGG", ref.RefKTillegg.trimmed());
            set("SAKSBEH", Text(*dm_->tMHV, "SAKSBEH"));
            set("SAKAAR", ref.RefSakAar);
            set("SAKNR", ref.RefSakNr);
            set("KOPIADR1", ref.RefKopiAdr1);
            set("KOPIADR2", ref.RefKopiAdr2);
            set("INNUT", QStringLiteral("M"));
            // The dates are set as QDate values, not as text.
            card.field(QStringLiteral("DOKDATO")).setValue(today);
            card.field(QStringLiteral("REGDATO")).setValue(today);
            set("STATUS", QStringLiteral("U"));
            set("PRIMARK", QStringLiteral("B"));
            set("DERESREF", ref.RefDeresRef);
            set("ARKTYP", QStringLiteral("P"));
            set("TIDLAAR", ref.RefAar);
            set("TIDLNR", ref.RefJrnlNr);
            card.post();
        } catch (...) {
            // The pending append is undone and the reference card cleared. The exception goes on
            // to MergeInspection's handlers, so no document row or main document is made.
            if (card.editing())
                card.cancel();
            DocTitle = ref.RefOverskrift;
            ref.ClearRefCard();
            throw;
        }
        // AAR and JRNLNR are not set above; they are read back from the posted record.
        CardRecNo = int(card.recNo());
        CardAar = Text(card, "AAR");
        CardJrnlNr = Text(card, "JRNLNR");
        DocTitle = ref.RefOverskrift;
        ref.ClearRefCard();
        // Only a newly registered card gets the button.
        btnArkivkort->setVisible(true);
    }
    // Runs for both a reused and a new card.
    RegisterInspectionDocument();
}

void TfrmMerging::RegisterInspectionDocument()
{
    ShowStep(25, QStringLiteral("Registrerer TilsynsDokument MHV..."));
    TableDataSet& rows = *dm_->tNMkMhr;
    try {
        rows.append();
        rows.field(QStringLiteral("TSNID")).setValue(Text(*dm_->tMHV, "TSNID"));
        rows.field(QStringLiteral("AAR")).setValue(CardAar);
        rows.field(QStringLiteral("JRNLNR")).setValue(CardJrnlNr);
        // The row names the document by the start of its title; the archive
        // card keeps the title whole.
        zv::db::Field& title = rows.field(QStringLiteral("OVER"));
        // If DocTitle is blank and dmLookup exists, RefOverskrift is used instead.
        title.setValue(title.fitted(DocTitle.trimmed().isEmpty() && dmLookup ? dmLookup->RefOverskrift : DocTitle));
        rows.post();
    } catch (const std::exception& e) {
        if (rows.editing())
            rows.cancel();
        TraceFailure(QStringLiteral("NMKMHR"), e);
        Dialogs::current().message(QStringLiteral("feil lagring MHV-dok"));
    }
    // Cleared so the next merge starts without a title.
    DocTitle.clear();
    MergeMainDocument();
}

void TfrmMerging::MergeMainDocument()
{
    TableDataSet& card = *dm_->tArkiv;
    // Refreshed so that a card posted just now can be reached by record number.
    card.refresh();
    ShowStep(26, QStringLiteral("Jobber med HovedDokument..."));
    // Step 26 is still shown for "#", but no document is merged.
    if (TemplatePath == QLatin1String("#"))
        return;
    // The card is positioned here, and the merge is called with -1 so this position is kept.
    // DocumentPath is then taken from that card, and the nested merge shows step 10 itself.
    if (!LetterTemplates::ExistingFile(TemplatePath).isEmpty()) {
        card.gotoRecNo(uint32_t(CardRecNo));
        MergeArchiveCard(-1, TemplatePath, DocumentPath());
        return;
    }
    // Shown in red unless an earlier merge in this window succeeded, since succeeded_ is not reset
    // here.
    ShowStep(10, QStringLiteral("Malen finnes ikke. Dokumentet ble ikke laget."));
}

// ---------------------------------------------------------------- buttons

void TfrmMerging::ShowDocument()
{
    // Copied before close() takes the window down.
    const QString path = documentPath_;
    close();
    if (ArchiveFiles::Exists(path))
        TArchiveDocuments::current().Open(path);
}

void TfrmMerging::OpenCard()
{
    // The record key is the journal year of CardAar followed by CardJrnlNr.
    const QString key = JournalYear(CardAar) + CardJrnlNr;
    close();
    try {
        // The window is already closed, so a failure is only reported in a message.
        ShowRecord(QStringLiteral("Arkiv"), key, QStringLiteral("NMK011"));
    } catch (const std::exception& e) {
        Dialogs::current().message(QString::fromUtf8(e.what()) + QStringLiteral(" Kan ikke vise arkivkortet... "));
    }
}
