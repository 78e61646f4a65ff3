// TfrmEdtArkiv ("Arkivkort"): the record window of one card of the post
// journal, over its own TdmEdtArkiv. Pages: "Arkivkort" (the card's fields),
// "Merknad" (remarks), and the attachment, copy and circular-letter pages.
//
// The window keeps the card rules: a new card gets the kind last chosen, the
// status "U" and today's date; a new card made from an incoming letter or
// e-mail under case work may become its answer; a handled card ("B") is
// read-only, and only its case officer or a user with the system right may
// take it back; only the journal's last card may be deleted, and not while it
// has its document; "Sak ( F5 )" files the card in a case chosen in the case
// picker; "&Makuler arkivkort" voids a card and keeps its title in the
// remarks. The card's documents are reached through TArchiveDocuments.
//
// The card's links (zvEdtArkivLinks.cpp): its attachments (files in the
// card's attachment archive, listed on "Vedlegg"), its copy recipients
// ("Kopi til...", with the addressee's fixed copy recipients offered when a
// new card is first saved), its circular letters ("&Rundskriv" and
// "Rundskriv E&post", logged on "Rundskriv" and "Rundskriv - Mail"), and the
// hand-over of an outgoing card to an inspection ("Til MHV").
#pragma once

#include "CardAttachments.h"

#include "framework/uFrmEdit.h"

#include <QDate>
#include <QPointer>
#include <QStringList>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TDBVlxComboBox;
class TfrmBrowse;
class TDBVlxKalDLG;
class TdmEdtArkiv;
class TKKoderFrame;
class TVxDbLookUp;
class TfrmSakDlgAdo;

class TfrmEdtArkiv : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtArkiv(QWidget* owner = nullptr);
    ~TfrmEdtArkiv() override;

    static constexpr int kHelpContext = 3020;

    TdmEdtArkiv* Module() const;

    // The kind the next new card gets ("I" at first, then the kind last chosen).
    QString DefaultKind = QStringLiteral("I");
    bool UseKCodes = true;
    int LastRecNo = -1;
    QString SavedCase;
    bool GenerateCopies = false;
    QStringList CopyVirids;

    // The card right (status 0x10, delete 0x08) of the logged-in user.
    bool HasCardRight(uint8_t mask) const;
    // Whether the card shown is the last card of the journal.
    bool IsLastCard() const;
    // Enables or disables every data control but the status box.
    void SetEditable(bool value);
    // The card's main document (".DOC"); a document stored as ".TXT" is
    // offered for renaming first. The document folder + "/" when the card
    // has no journal number yet.
    QString DocumentPath();

    // ---- the card's commands (menus, buttons and keys call these)
    // "Sak ( F5 )": the case picker, and the chosen case's data taken over.
    void ChooseCase();
    // "&Makuler arkivkort".
    void VoidCard();
    // "Slett dokument".
    void DeleteDocument();
    // "Flett / Opprett dokument".
    void MergeDocument();
    // "Åpne dokument".
    // False, and the user told that the document area is not set, when the
    // settings name no document folder.
    bool DocumentAreaReady();
    void OpenDocument();
    // The status box's choice (the box calls it after the user chose).
    void StatusChanged();

    // ---- the card's PDF and scanned main document (zvEdtArkivPdf.cpp)
    // "Lag &PDF": the PDF of the main document, made by LibreOffice.
    void MakePdf();
    // "Åpne &PDF-okument".
    void OpenPdf();
    // "Slett PDF-dokumentet", after the question.
    void DeletePdf();
    // "Skann hoveddokument": the scanned pages become the card's PDF.
    void ScanMainDocument();
    // "Legg til hoveddokument": a PDF or Word document chosen by the user
    // becomes the main document.
    void AddMainDocument();

    // ---- attachments, copies, circulars and the hand-over to inspections
    // Puts the file into the card's attachment archive under its entry name
    // (CardAttachments::EntryName; the document folder made first);
    // `freshen` only replaces an entry of that name. Throws
    // zv::office::OfficeError when the archive cannot be read or written.
    void AddToZip(const QString& fileName, bool freshen);
    // Puts the file into the card's attachment archive under a name of its
    // own, with its attachment row titled `title`, asking nothing (a mail
    // filed from the mail folders). Throws zv::office::OfficeError when the
    // archive or the row cannot be written; then neither is there.
    void AttachFile(const QString& fileName, const QString& title);
    // Adds a file to the card as an attachment: into the archive and a row
    // with the title the user gives; a file of a name the archive holds
    // replaces that entry after the user's answer, and no row is added.
    // True when the file was added (or replaced). `form` owns the questions.
    bool AddAttachmentFile(QWidget* form, const QString& fileName);
    // A drop on the attachment page: the mails it holds go into the card's
    // attachment archive, each under a name no entry has and with an
    // attachment row; a drop of plain files adds them as attachments
    // (AddAttachmentFile). Message files that cannot be read are skipped
    // and named to the user; the rest of the drop goes on.
    void DropOnCard(const class QMimeData& data);
    // "&Åpne epost": the message of a card filed from the mail folders.
    void OpenMail();
    // Hands the card to the reference card of the lookup module.
    void FillRefCard();
    // "Til MHV".
    void TilMhv();
    // "&Rundskriv": the card's letter merged for the recipient file.
    void SendCircular();
    // "Rundskriv E&post": the card's letter mailed to the recipient file.
    void SendCircularMail();
    // The lists on the tabs "Vedlegg" and "Kopi til..." (null until shown).
    TfrmBrowse* AttachmentList() const;
    TfrmBrowse* CopyList() const;
    // The rows of the tabs "Rundskriv" and "Rundskriv - Mail".
    QTreeWidget* CircularList() const { return lvRundskriv; }
    QTreeWidget* CircularMailList() const { return lvRundskrivMail; }

    // ---- overrides of the record base
    bool Validate() override;
    bool Save() override;
    bool CanDelete() override;
    // The card by its number and heading: "arkivkortet 00003/26 «Søknad ...»".
    QString RecordName() override;
    void UpdateCaption() override;
    void PrintRecord() override;
    void UpdateRelations() override;

    // Runs the case picker (set by tests; unset: the picker is shown modally).
    std::function<int(TfrmSakDlgAdo&)> RunCasePicker;

    // The pages, for the windows that drive the card (tests among them).
    QTabWidget* Pages() const { return PageControl1; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateModule();
    void BuildPages();
    QWidget* BuildCardPage();
    QGroupBox* BuildCaseGroup();
    QGroupBox* BuildAddresseeGroup();
    QGroupBox* BuildKindGroup();
    QGroupBox* BuildArchiveGroups(QWidget* page, class QGridLayout* grid, int row);
    QGroupBox* BuildStatusGroup();
    void BuildDocumentMenu();
    void BuildActions();
    void NewCard();
    void OnStateChange();
    void OnDataChange();
    void OnKindChosen();
    void LeaveStatusBox();
    void TakeOverCase(const struct TChosenCase& chosen);
    void ShowCaseNumber();
    bool ShowKCodeFrame() const;
    void UpdateDocumentMenu();
    void UpdateFrames();
    bool HasMainDocument();
    bool HasAnyDocument();
    void CloseAsHandled();
    QString Text(const char* field) const;

    // zvEdtArkivPdf.cpp
    void BuildPdfActions();
    void UpdatePdfActions();
    QString PdfPath() const;

    // zvEdtArkivLinks.cpp
    void BuildLinkPages();
    void OnPageChanged(int index);
    void DockCardList(const QString& className, QWidget* panel, const QString& name, QPointer<TfrmBrowse>& docked);
    void FillCircularTab(bool mail);
    void OfferFixedCopies();
    void UpdateMhvButton();
    void UpdateCircularActions();
    void RefreshAttachments();
    void DropEmptyArchive();
    bool TakesAttachments();
    // Appends the card's attachment row for an archive entry; throws when
    // the row cannot be stored.
    void AppendAttachmentRow(const QString& entry, const QString& title);
    // The row of an entry just put into the card's archive; when the row
    // cannot be written, the entry goes out of the archive again (no file
    // without its row) and OfficeError says why.
    void AppendRowOfNewEntry(const QString& entry, const QString& title);
    // Puts the file into the card's archive at `place`.
    void PutInZip(const QString& fileName, const CardAttachments::TPlace& place, bool freshen);
    // The code page attachment names are stored in.
    zv::db::CodePage NameCodePage() const;
    // The file names of the card's attachment rows.
    QStringList AttachmentRowNames();

    // zvEdtArkivMail.cpp
    void BuildMailActions();
    void UpdateMailActions();
    bool IsMailCard();
    bool HandleDropEvent(QEvent* event);
    void StoreDroppedMail(const struct TDroppedMail& mail);

    TdmEdtArkiv* dm_ = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* tsArkivkort = nullptr;
    QWidget* tsMerknad = nullptr;
    QLabel* lblSakNr = nullptr;
    QLabel* lblDok = nullptr;
    QPushButton* bSak = nullptr;
    QLabel* lbSak = nullptr;
    QLabel* lblHeltJnr = nullptr;
    QLabel* lblGradert = nullptr;
    TVxDbLookUp* edTilFra = nullptr;
    TVxDbLookUp* edAttn = nullptr;
    TDBVlxComboBox* dbcTypeDok = nullptr;
    TDBVlxKalDLG* dRegDato = nullptr;
    TDBVlxKalDLG* dSenest = nullptr;
    TDBVlxKalDLG* dFerdig = nullptr;
    QLabel* lblFerdig = nullptr;
    TVxDbLookUp* edSaksbeh = nullptr;
    QLineEdit* edOverskrift = nullptr;
    QGroupBox* gbArkiv = nullptr;
    TVxDbLookUp* edArkiv = nullptr;
    TKKoderFrame* KKoderFrame = nullptr;
    TVxDbLookUp* edBedrift = nullptr;
    QCheckBox* cbPrimark = nullptr;
    TVxDbLookUp* edMateriale = nullptr;
    QLineEdit* edPlass = nullptr;
    QLineEdit* edDeresRef = nullptr;
    TDBVlxComboBox* dbcStatus = nullptr;
    TDBVlxKalDLG* dDato = nullptr;
    QLabel* lblDato = nullptr;
    TDBVlxComboBox* dbcGjelderTidl = nullptr;
    QLineEdit* edTidlAar = nullptr;
    QLineEdit* edTidlNr = nullptr;
    QLineEdit* edUnntatt = nullptr;
    QLineEdit* edUnntref = nullptr;
    QPlainTextEdit* mmMerknad = nullptr;
    QMenu* mnuDokument = nullptr;
    QToolButton* bDokument = nullptr;
    QAction* acOpenDoc = nullptr;
    QAction* acMerge = nullptr;
    QAction* acDeleteDoc = nullptr;
    QAction* acSak = nullptr;
    QAction* acMakuler = nullptr;
    QAction* acPrintDoc = nullptr;
    QAction* acTilMhv = nullptr;
    QAction* acRundskriv = nullptr;
    QAction* acRundskrivMail = nullptr;
    QAction* acOpenMail = nullptr;
    QAction* acMakePdf = nullptr;
    QAction* acOpenPdf = nullptr;
    QAction* acDelPdf = nullptr;
    QAction* acScan = nullptr;
    QAction* acOpenMain = nullptr;
    QWidget* tsVedlegg = nullptr;
    QWidget* tsKopier = nullptr;
    QWidget* tsRundskriv = nullptr;
    QWidget* tsRundskrivMail = nullptr;
    QWidget* pnlDok = nullptr;
    QWidget* pnlKopier = nullptr;
    QTreeWidget* lvRundskriv = nullptr;
    QTreeWidget* lvRundskrivMail = nullptr;
    QPointer<TfrmBrowse> attachments_;
    QPointer<TfrmBrowse> copies_;
    int previousState_ = 0;
    bool editable_ = true;
    bool statusDateFree_ = false;
    bool kindChanged_ = false;
    bool insertFromAnswer_ = false;
    QString storedStatus_;
    QDate editStartDate_;   // REGDATO as stored when the edit began
};
