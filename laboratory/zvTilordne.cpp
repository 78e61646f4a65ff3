/*
 * Hosts the mapping dialogs of the laboratory import. Each is a modal dialog over one of our
 * registers, opened read-only, with the laboratory's record on the left and a searchable grid on
 * the right. Typing narrows the register through Search, which moves the current row. The model's
 * row change then refreshes the line under the grid through the subclass's OurRecordText. Every
 * way out calls done with a TAnswer, so callers read the answer from the dialog's result.
 */
#include "zvTilordne.h"

#include "core/ServerWork.h"
#include "core/uGlobals.h"
#include "core/zvUp.h"
#include "framework/VxLookUp.h"
#include "framework/uHelp.h"

#include "db/DataSource.h"
#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "db/TableText.h"
#include "sys/Dialogs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

using TAnswer = TLabImportQuestions::TAnswer;
using zv::sys::Dialogs;

namespace {

const QString kImportCaption = QStringLiteral("Import");

QString Stored(const zv::db::DataSet& table, const char* field)
{
    return VxLookUp::StoredText(table, QString::fromLatin1(field));
}

QString Trimmed(const zv::db::DataSet& table, const char* field)
{
    return Stored(table, field).trimmed();
}

// A key of the table's current order as the order holds it: folded as UP
// folds it when the order is built on UP.
QString OrderKey(const zv::db::TableDataSet& table, const QString& key)
{
    // Only an order whose key expression calls UP( gets folding; for any other order the key goes
    // through unchanged. When UpperOem yields nothing, QString's own upper-casing stands in; a
    // non-empty result is decoded with the table's code page so it compares with the stored keys.
    if (!table.keyExpression(table.indexName()).toUpper().contains(QStringLiteral("UP(")))
        return key;
    const std::string folded = UpperOem(key);
    return folded.empty() ? key.toUpper() : zv::db::decodeText(folded, table.codePage());
}

} // namespace

// ---------------------------------------------------------------- the base

TfrmTilordneBase::TfrmTilordneBase(QWidget* owner, const QString& table, const QString& startOrder,
                                   const QString& prefix)
    : QDialog(owner), register_(std::make_unique<zv::db::TableDataSet>()), prefix_(prefix)
{
    setModal(true);
    // Data folder, table and starting order are set before open. The register is read-only and its
    // data source never goes into edit, so moving through the grid cannot change our records.
    UseDataFolder(*register_);
    register_->setTableName(table);
    register_->setIndexName(startOrder);
    register_->setReadOnly(true);
    register_->open();
    source_ = new zv::db::DataSource(register_.get(), this);
    source_->setAutoEdit(false);
    model_ = new zv::db::GridModel(source_, this);

    auto* left = new QWidget;
    labSide_ = new QVBoxLayout(left);
    labSide_->setContentsMargins(0, 0, 0, 0);

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    edSok = new QLineEdit;
    edSok->setObjectName(QStringLiteral("edSok"));
    rightLayout->addWidget(edSok);
    dgRegister = new QTableView;
    dgRegister->setObjectName(QStringLiteral("dgRegister"));
    dgRegister->setModel(model_);
    zv::db::bindTableView(dgRegister, model_);
    dgRegister->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgRegister->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgRegister->setSelectionMode(QAbstractItemView::SingleSelection);
    // The filter turns Return and Enter on the grid into a tie.
    dgRegister->installEventFilter(this);
    rightLayout->addWidget(dgRegister, 1);
    lblOur_ = new QLabel;
    lblOur_->setObjectName(QStringLiteral("lblOur"));
    lblOur_->setWordWrap(true);
    rightLayout->addWidget(lblOur_);

    auto* sides = new QHBoxLayout;
    sides->addWidget(left, 2);
    sides->addWidget(right, 3);

    lblStatus = new QLabel;
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    buttons_ = new QWidget;
    auto* buttonRow = new QHBoxLayout(buttons_);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    btnTilordne = new QPushButton(QStringLiteral("&Tilordne"));
    btnTilordne->setObjectName(QStringLiteral("btnTilordne"));
    btnAvbryt = new QPushButton(QStringLiteral("&Avbryt og lukk"));
    btnAvbryt->setObjectName(QStringLiteral("btnAvbryt"));
    btnHoppOver = new QPushButton(QStringLiteral("&Hopp over"));
    btnHoppOver->setObjectName(QStringLiteral("btnHoppOver"));
    btnHjelp = new QPushButton(QStringLiteral("&Hjelp"));
    btnHjelp->setObjectName(QStringLiteral("btnHjelp"));
    buttonRow->addWidget(btnHjelp);
    buttonRow->addStretch();
    // No button is auto-default, so Enter in the search box only moves focus to the grid; a second
    // Enter, caught on the grid, ties.
    for (QPushButton* b : {btnTilordne, btnHoppOver, btnAvbryt}) {
        b->setAutoDefault(false);
        buttonRow->addWidget(b);
    }
    btnHjelp->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sides, 1);
    layout->addWidget(lblStatus);
    layout->addWidget(buttons_);

    // textEdited fires on the user's edits only, not on setText, which is why SetSearchText calls
    // Search itself and Search can rewrite the box without running again.
    connect(edSok, &QLineEdit::textEdited, this, [this](const QString& t) { Search(t); });
    connect(edSok, &QLineEdit::returnPressed, this, [this] { dgRegister->setFocus(); });
    connect(dgRegister, &QTableView::doubleClicked, this, [this] { Tie(); });
    connect(btnTilordne, &QPushButton::clicked, this, [this] { Tie(); });
    connect(btnAvbryt, &QPushButton::clicked, this, [this] { StopImport(); });
    connect(btnHoppOver, &QPushButton::clicked, this, [this] { Skip(); });
    connect(btnHjelp, &QPushButton::clicked, this, [this] { ShowHelp(HelpContextOf(this)); });
    // Every move of the current row, by search or by hand, refreshes the line under the grid.
    connect(model_, &zv::db::GridModel::currentRowChanged, this, [this] { FollowRow(); });
    resize(900, 520);
}

TfrmTilordneBase::~TfrmTilordneBase() = default;

QFormLayout* TfrmTilordneBase::LabGroup(const QString& title)
{
    auto* group = new QGroupBox(title);
    labSide_->addWidget(group);
    return new QFormLayout(group);
}

QLabel* TfrmTilordneBase::LabRow(QFormLayout* group, const char* name, const QString& caption)
{
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Plain text, so the laboratory's values show literally even when they look like markup, and
    // they can be selected to copy.
    label->setTextFormat(Qt::PlainText);
    group->addRow(caption, label);
    return label;
}

void TfrmTilordneBase::AddButton(QPushButton* button)
{
    button->setAutoDefault(false);
    // The row holds help, a stretch, then Tilordne, Hopp over and Avbryt; index 2 places the new
    // button right after the stretch, in front of Tilordne.
    static_cast<QHBoxLayout*>(buttons_->layout())->insertWidget(2, button);
}

void TfrmTilordneBase::SetSearchText(const QString& text)
{
    edSok->setText(text);
    Search(text);
}

QString TfrmTilordneBase::SearchText() const
{
    return edSok->text();
}

QString TfrmTilordneBase::StatusText() const
{
    return lblStatus->text();
}

// The register narrowed to the text's first character, on the longest
// leading part of the text it holds (its first record when none).
void TfrmTilordneBase::Search(const QString& typed)
{
    // The text is upper-cased, and the box is rewritten only when that changes it, with the cursor
    // kept in place.
    const QString text = typed.toUpper();
    if (edSok->text() != text) {
        const int at = edSok->cursorPosition();
        edSok->setText(text);
        edSok->setCursorPosition(at);
    }
    zv::db::TableDataSet& t = *register_;
    // An empty search scopes the register on the prefix alone, or lifts the scope when there is no
    // prefix. Otherwise the scope is the prefix plus the first character, folded for the current
    // order.
    if (text.isEmpty()) {
        t.setScope(prefix_.isEmpty() ? QVariant() : QVariant(prefix_), prefix_.isEmpty() ? QVariant() : QVariant(prefix_));
    } else {
        const QString first = OrderKey(t, prefix_ + text.left(1));
        t.setScope(first, first);
    }
    // The model is rebuilt after the scope change and before the seek, so the grid shows the
    // narrowed register.
    model_->rebuild();
    lblStatus->clear();
    // Example with prefix "k" and text "ABC": "kABC" is sought whole. On a hit the status line
    // says so and focus goes to the grid, so Enter ties at once.
    if (!text.isEmpty() && VxLookUp::SeekPrefix(t, prefix_ + text)) {
        lblStatus->setText(QStringLiteral("Tilsvarende post funnet. Trykk [enter] for å tilordne!"));
        dgRegister->setFocus();
    } else {
        // Otherwise ever shorter leading parts are sought, "kAB" then "kA", but never the prefix
        // alone. When none is found, the register goes to the first record in scope, and the
        // status line stays empty.
        bool found = false;
        for (qsizetype n = text.size() - 1; n > 0 && !found; --n)
            found = VxLookUp::SeekPrefix(t, prefix_ + text.left(n));
        if (!found)
            t.first();
    }
    FollowRow();
}

void TfrmTilordneBase::FollowRow()
{
    // With no record in scope the line is cleared, so OurRecordText is only asked for when a
    // record is current.
    lblOur_->setText(register_->isEmpty() ? QString() : OurRecordText());
}

bool TfrmTilordneBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dgRegister && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Tie();
            // Consumed, so the grid does not also act on the key; other keys pass on to QDialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmTilordneBase::Tie()
{
    done(int(TAnswer::Tie));
}

void TfrmTilordneBase::StopImport()
{
    if (Dialogs::current().yesNo(QStringLiteral("Er du sikker på at du vil avbryte importen?"), kImportCaption))
        done(int(TAnswer::Stop));
}

bool TfrmTilordneBase::ConfirmSkip()
{
    return Dialogs::current().yesNo(QStringLiteral("Er du sikker på at du vil hoppe over denne tilordningen?"),
                                    kImportCaption);
}

void TfrmTilordneBase::Skip()
{
    // ConfirmSkip is virtual, so a subclass can add questions before the dialog closes.
    if (ConfirmSkip())
        done(int(TAnswer::Skip));
}

// The window's frame and Esc stop the import without a question.
void TfrmTilordneBase::reject()
{
    // Returns Stop instead of QDialog's Rejected, so a close by frame or Esc reads as a stopped
    // import.
    done(int(TAnswer::Stop));
}

// ---------------------------------------------------------------- addressees

TfrmTilordne::TfrmTilordne(QWidget* owner)
    : TfrmTilordneBase(owner, QStringLiteral("NMKADR.DBF"), QStringLiteral("NMKADR2"), QString())
{
    // Our addressee register, ordered by NMKADR2, with no prefix, so the search text alone is the
    // key.
    setObjectName(QStringLiteral("frmTilordne"));
    setWindowTitle(QStringLiteral("Skriv inn begynnelsen av navnet og velg fra listen"));
    Model()->setColumns({QStringLiteral("NAVN"), QStringLiteral("NAVN2"), QStringLiteral("ADRESSE"),
                         QStringLiteral("POSTNR"), QStringLiteral("REKV")});

    QFormLayout* lab = LabGroup(QStringLiteral("Adressaten slik den er registrert på laboratoriet"));
    lblNavn = LabRow(lab, "lblNavn", QStringLiteral("Navn:"));
    lblAdresse = LabRow(lab, "lblAdresse", QStringLiteral("Adresse:"));
    lblPostnr = LabRow(lab, "lblPostnr", QStringLiteral("Postnr:"));
    lblDiverse = LabRow(lab, "lblDiverse", QStringLiteral("Diverse:"));
    lblTelefon = LabRow(lab, "lblTelefon", QStringLiteral("Telefon:"));
    lblFax = LabRow(lab, "lblFax", QStringLiteral("Fax:"));

    gbProver = new QGroupBox(QStringLiteral("Prøver som skal importeres"));
    gbProver->setObjectName(QStringLiteral("gbProver"));
    auto* samples = new QVBoxLayout(gbProver);
    lvProver = new QTreeWidget;
    lvProver->setObjectName(QStringLiteral("lvProver"));
    lvProver->setRootIsDecorated(false);
    lvProver->setHeaderLabels({QStringLiteral("Dato"), QStringLiteral("Materiale")});
    samples->addWidget(lvProver);
    LabSide()->addWidget(gbProver, 1);
    lblNote = new QLabel(QStringLiteral("Denne adressaten er er ikke registrert som adressat på en \n"
                                        "prøve, men som kopi-til adressat eller \"Oppdrag for\", og er \n"
                                        "derfor ikke nødvendig å importere. Hvis du velger å likevel \n"
                                        "tilordne denne posten vil du slippe å gjøre det neste gang \n"
                                        "denne adressaten forekommer i datasettet. "));
    lblNote->setObjectName(QStringLiteral("lblNote"));
    // Hidden until ShowLabAddressee gets an addressee without samples.
    lblNote->hide();
    LabSide()->addWidget(lblNote);
    LabSide()->addStretch();
    OurRecord()->setToolTip(QStringLiteral("Adressaten slik den er registrert i adressatregisteret"));
}

void TfrmTilordne::ShowLabAddressee(const TLabAddressee& lab, const QList<TLabImportQuestions::TSampleLine>& samples)
{
    lblNavn->setText(lab.FullName());
    // The address falls back to Adr2 when Adresse is blank.
    lblAdresse->setText(lab.Adresse.trimmed().isEmpty() ? lab.Adr2.trimmed() : lab.Adresse.trimmed());
    lblPostnr->setText(lab.Postnr.trimmed());
    lblDiverse->setText(lab.Epost.trimmed());
    lblTelefon->setText(lab.Telefon.trimmed());
    lblFax->setText(lab.Telefax.trimmed());
    lvProver->clear();
    for (const TLabImportQuestions::TSampleLine& s : samples)
        lvProver->addTopLevelItem(new QTreeWidgetItem({s.Taken.toString(QStringLiteral("dd.MM.yyyy")), s.Material}));
    // Exactly one of the samples list and the note shows: the list when there are samples, the
    // note when there are none.
    gbProver->setVisible(!samples.isEmpty());
    lblNote->setVisible(samples.isEmpty());
    // The search comes last, so the register is already positioned on the name; a name of "  Nord
    // " is searched as "NORD".
    SetSearchText(lab.Navn.trimmed());
}

QString TfrmTilordne::ChosenVirid() const
{
    return Register().isEmpty() ? QString() : Stored(Register(), "VIRID");
}

bool TfrmTilordne::SamplesShown() const
{
    // isHidden rather than isVisible, so the answer holds even before the dialog itself is shown.
    return !gbProver->isHidden();
}

QString TfrmTilordne::OurRecordText() const
{
    const zv::db::TableDataSet& t = Register();
    // NAVN and NAVN2 are joined and then trimmed, so a blank NAVN2 leaves no trailing blank after
    // the name.
    return QStringLiteral("Adressaten slik den er registrert i adressatregisteret:\n") + Trimmed(t, "REKV")
           + QLatin1Char(' ') + (Trimmed(t, "NAVN") + QLatin1Char(' ') + Trimmed(t, "NAVN2")).trimmed()
           + QLatin1Char('\n') + Trimmed(t, "ADRESSE") + QLatin1Char('\n') + Trimmed(t, "POSTNR");
}

bool TfrmTilordne::ConfirmSkip()
{
    // The base question comes first, and the second is asked only after a yes; both must be yes to
    // skip.
    return TfrmTilordneBase::ConfirmSkip()
           && Dialogs::current().yesNo(
               QStringLiteral("Prøvene til denne adressaten vil ikke bli importert, men kan importeres senere. \r"
                              "Du kan imidlertid tilordne til en midlertidig adressat, og omgjøre denne tilordningen "
                              "senere!\rVil du fremdeles hoppe over denne adressattilordningen?"),
               kImportCaption);
}
