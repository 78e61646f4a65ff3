/*
 * Edits one entry of the contact log in a form of controls, each bound through dsoEdit to one
 * field of the edit table. The constructor sets the window's key and kind, makes the data module,
 * then builds the controls, in that order, because the controls bind to the edit source the module
 * supplies. The three reminder boxes are bound to no field: ShowPopup sets them from the letters
 * in POPUP whenever the data source signals a change, and PopupClicked writes a click back into
 * POPUP. PrintRecord adds the entry's own lines after the base class's print lines.
 */
#include "frmEdtKontakter.h"

#include "AdrContactRules.h"
#include "AdrWindowParts.h"
#include "MhvWindowParts.h"
#include "zvdmEdtKontakter.h"

#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"
#include "framework/uFormServices.h"
#include "framework/zvPrintWin.h"

#include "core/FieldText.h"
#include "core/zvDmLookup.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/TableDataSet.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

TfrmEdtKontakter::TfrmEdtKontakter(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEdtKontakter"));
    setWindowTitle(QStringLiteral("Kontakter"));
    HelpContext = kHelpContext;
    Kind = akTabell;
    PrimaryKey = QStringLiteral("NMK102");
    // The data module and its edit table exist before CreateControls binds any control to dsoEdit.
    CreateModule();
    CreateControls();
    resize(720, 520);
}

// The tables go before the window's controls: their last signals find none.
TfrmEdtKontakter::~TfrmEdtKontakter()
{
    dsoEdit->disconnect(this);
}

void TfrmEdtKontakter::CreateModule()
{
    module_ = static_cast<TdmEdtKontakter*>(
        CreateDataModule([](QObject* o) { return new TdmEdtKontakter(o); }, QStringLiteral("dmEdtKontakter")));
    module_->DoCreate();
    // The module's table becomes the edit table only when none is set yet, so an edit table
    // already in place is kept.
    if (!EditTable()) SetEditDataSet(module_->tNMk10);
}

void TfrmEdtKontakter::CreateControls()
{
    auto* form = new QFormLayout(pnlClient);
    // The addressee lookup and the other narrow rows get fixed widths from NarrowRow, in pixels,
    // while the free-text fields fill the row.
    vxRekv = AddresseeLookUp(dsoEdit, "vxRekv", QStringLiteral("REKV"));
    form->addRow(QStringLiteral("Adressat:"), NarrowRow(vxRekv, 90));

    lblNr = new QLabel;
    lblNr->setObjectName(QStringLiteral("lblNr"));
    // The number is shown through a label, so it can be read here but not typed.
    new zv::db::LabelBinder(lblNr, dsoEdit, QStringLiteral("NR"));
    form->addRow(QStringLiteral("Nr:"), lblNr);
    cboType = CodeCombo(dsoEdit, "cboType", QStringLiteral("TYPE"), ContactTypePairs());
    form->addRow(QStringLiteral("Type:"), NarrowRow(cboType, 140));
    dbeKontakt = new QLineEdit;
    dbeKontakt->setObjectName(QStringLiteral("dbeKontakt"));
    new zv::db::LineEditBinder(dbeKontakt, dsoEdit, QStringLiteral("KONTAKT"));
    form->addRow(QStringLiteral("Kontaktperson:"), dbeKontakt);
    dbkDato = new TDBVlxKalDLG;
    dbkDato->setObjectName(QStringLiteral("dbkDato"));
    dbkDato->Bind(dsoEdit, QStringLiteral("DATO"));
    form->addRow(QStringLiteral("Dato:"), NarrowRow(dbkDato, 110));
    dbeKlokken = new QLineEdit;
    dbeKlokken->setObjectName(QStringLiteral("dbeKlokken"));
    new zv::db::LineEditBinder(dbeKlokken, dsoEdit, QStringLiteral("KLOKKEN"));
    form->addRow(QStringLiteral("Klokken:"), NarrowRow(dbeKlokken, 60));
    vxSaksbeh = CodeLookUp(dsoEdit, "vxSaksbeh", QStringLiteral("SAKSBEH"), QStringLiteral("I"));
    form->addRow(QStringLiteral("Saksbehandler:"), NarrowRow(vxSaksbeh, 90));
    cboStatus = CodeCombo(dsoEdit, "cboStatus", QStringLiteral("STATUS"), ContactStatusPairs());
    form->addRow(QStringLiteral("Saken er:"), NarrowRow(cboStatus, 160));

    auto* boxes = new QWidget;
    auto* row = new QHBoxLayout(boxes);
    row->setContentsMargins(0, 0, 0, 0);
    // Each entry holds the member to fill, the object name, the caption and the area whose read
    // right makes the box visible. A caption's first letter is the box's letter in POPUP: "Lab"
    // gives L, "Bedrift" gives B and "Arkiv" gives A, so the captions must keep distinct first
    // letters.
    const std::tuple<QCheckBox**, const char*, const char*, TKind> kBoxes[] = {
        {&cbLab, "cbLab", "Lab", akLab}, {&cbBedrift, "cbBedrift", "Bedrift", akMhv}, {&cbArkiv, "cbArkiv", "Arkiv", akArkiv}};
    for (const auto& [box, name, caption, area] : kBoxes) {
        *box = new QCheckBox(QString::fromLatin1(caption));
        (*box)->setObjectName(QString::fromLatin1(name));
        (*box)->setVisible(FormHasRight(area, rtRead));
        // The lambda captures the box itself rather than the loop's pointer into the member slot.
        QCheckBox* b = *box;
        connect(b, &QCheckBox::clicked, this, [this, b](bool on) { PopupClicked(b, on); });
        row->addWidget(b);
    }
    row->addStretch();
    form->addRow(QStringLiteral("Varsling:"), boxes);
    mmMerknad = new QPlainTextEdit;
    mmMerknad->setObjectName(QStringLiteral("mmMerknad"));
    new zv::db::PlainTextBinder(mmMerknad, dsoEdit, QStringLiteral("MERKNAD"));
    form->addRow(QStringLiteral("Merknader:"), mmMerknad);

    // Moving to another record, swapping the data set or changing its state all re-read POPUP, so
    // the boxes always follow the record on screen; the call after the connections sets them for
    // the first record.
    connect(dsoEdit, &zv::db::DataSource::dataChange, this, [this] { ShowPopup(); });
    connect(dsoEdit, &zv::db::DataSource::dataSetChanged, this, [this] { ShowPopup(); });
    connect(dsoEdit, &zv::db::DataSource::stateChange, this, [this] { ShowPopup(); });
    ShowPopup();
}

void TfrmEdtKontakter::ShowPopup()
{
    // With no edit table the text is empty and all three boxes are cleared.
    zv::db::TableDataSet* t = EditTable();
    const QString popup = t ? ShownText(*t, "POPUP") : QString();
    for (QCheckBox* b : {cbLab, cbBedrift, cbArkiv}) {
        // The box's signals are blocked while it is set from the field, so setting it is not taken
        // as a user's change.
        const QSignalBlocker block(b);
        // A box is checked when POPUP holds its capital letter anywhere, in any order: "AL" checks
        // Lab and Arkiv and clears Bedrift.
        b->setChecked(popup.contains(b->text().at(0).toUpper()));
    }
}

void TfrmEdtKontakter::PopupClicked(QCheckBox* box, bool on)
{
    zv::db::TableDataSet* t = EditTable();
    // When there is no table or the record cannot be put into edit state, the boxes are set again
    // from the stored POPUP, which undoes the click on screen.
    if (!t || !dsoEdit->edit()) {
        ShowPopup();
        return;
    }
    // The new POPUP text comes from TogglePopupLetter, given the current text, the box's capital
    // letter and whether it is now checked; for a click that checks Bedrift on "L", that is ("L",
    // 'B', true).
    t->field(QStringLiteral("POPUP")).setValue(TogglePopupLetter(Text(*t, "POPUP"), box->text().at(0).toUpper(), on));
}

void TfrmEdtKontakter::PrintRecord()
{
    // The base class's lines come first; nothing is added when no record is shown.
    TfrmEdit::PrintRecord();
    zv::db::TableDataSet* t = EditTable();
    if (!t || !t->active() || t->isEmpty()) return;
    const QDate day = t->field(QStringLiteral("DATO")).asDate();
    QString name, officer;
    // The addressee's name is looked up from the stored REKV code, and the case officer's name
    // only while the lookup module exists, otherwise that line stays empty.
    AdrName(ShownText(*t, "REKV"), false, name);
    if (dmLookup) dmLookup->GetSaksbehNavn(ShownText(*t, "SAKSBEH"), officer);
    PrintWinLine(QStringLiteral("%"), windowTitle());
    PrintWinLine(QStringLiteral("=="), name);
    // Type and status are printed as the texts their stored codes decode to through the same pairs
    // the combo boxes use.
    PrintWinLine(QStringLiteral("Gjelder:"), DecodePair(ShownText(*t, "TYPE").trimmed(), ContactTypePairs()));
    PrintWinLine(QStringLiteral("Kontakt:"), ShownText(*t, "KONTAKT").trimmed());
    // An invalid or empty date leaves only a space before the time, so the line still prints the
    // time alone.
    PrintWinLine(QStringLiteral("Dato:"), (day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : QString()) +
                                              QLatin1Char(' ') + ShownText(*t, "KLOKKEN").trimmed());
    PrintWinLine(QStringLiteral("Saksbeh:"), officer);
    PrintWinLine(QStringLiteral("Status:"), DecodePair(ShownText(*t, "STATUS").trimmed(), ContactStatusPairs()));
    PrintRemarks(QStringLiteral("Melding"), ShownText(*t, "MERKNAD"), true);
    PrintWinLine(QStringLiteral("#"), QStringLiteral("open"));
}
