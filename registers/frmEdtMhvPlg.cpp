/*
 * Builds the record window of an order or decision and prints it as a record page. CreateModule
 * chooses the edited data set before CreateControls, whose groups bind their date edits and combos
 * to dsoEdit. The header labels bind to data sources of their own over the module's address and
 * inspection tables. The combos and the printout share the code/text pairs from MhvDecisionPairs
 * and MhvResultPairs, so a stored code shows as the same text on screen and on paper. PrintRecord
 * appends label/value lines through PrintWinLine after the base printout, in the groups' order.
 */
#include "frmEdtMhvPlg.h"

#include "zvdmEdtMhvPlg.h"

#include "framework/VlxEdit.h"
#include "framework/zvPrintWin.h"

#include "core/MhvPairs.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/TableDataSet.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

QString DateText(const QDate& date)
{
    // A valid date is formatted as dd.MM.yyyy. An invalid or null date gives an empty string, so
    // an empty date field prints blank.
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QGroupBox* Group(const char* name, const QString& title)
{
    // The box gets the object name passed in, as each control in this window gets one.
    auto* box = new QGroupBox(title);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

TfrmEdtMhvPlg::TfrmEdtMhvPlg(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEdtMhvPlg"));
    setWindowTitle(QStringLiteral("Pålegg/vedtak"));
    HelpContext = kHelpContext;
    Kind = akBedrift;
    PrimaryKey = QStringLiteral("NMKMHP");
    // The module comes first, since the header labels read the module's tables and the groups bind
    // to dsoEdit.
    CreateModule();
    CreateControls();
    resize(720, 620);
}

void TfrmEdtMhvPlg::CreateModule()
{
    module_ = static_cast<TdmEdtMhvPlg*>(
        CreateDataModule([](QObject* o) { return new TdmEdtMhvPlg(o); }, QStringLiteral("dmEdtMhvPlg")));
    module_->DoCreate();
    if (!EditTable()) SetEditDataSet(module_->tNmkMhp);
}

void TfrmEdtMhvPlg::CreateControls()
{
    auto* layout = new QVBoxLayout(pnlClient);
    layout->addWidget(CreateHeader());
    layout->addWidget(CreateOrderGroup(), 1);
    layout->addWidget(CreateDecisionGroup());
    layout->addWidget(CreateResultGroup());
}

QWidget* TfrmEdtMhvPlg::CreateHeader()
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("pnlHeader"));
    // The selector covers every QLabel inside the header: the row captions made by addRow as well
    // as the two bound value labels.
    header->setStyleSheet(QStringLiteral("QLabel { color: #000080; }"));
    auto* form = new QFormLayout(header);
    lblBedrift = new QLabel;
    lblBedrift->setObjectName(QStringLiteral("lblBedrift"));
    // Each header label gets its own DataSource, parented to the window. It shows the current
    // record of that module table, not a field of the edited order.
    new zv::db::LabelBinder(lblBedrift, new zv::db::DataSource(module_->tNMKAdr, this), QStringLiteral("NAVNADR"));
    lblTilsynsdato = new QLabel;
    lblTilsynsdato->setObjectName(QStringLiteral("lblTilsynsdato"));
    new zv::db::LabelBinder(lblTilsynsdato, new zv::db::DataSource(module_->tNMKMHT, this), QStringLiteral("TSNDATO"));
    form->addRow(QStringLiteral("Bedrift"), lblBedrift);
    form->addRow(QStringLiteral("Tilsynsdato"), lblTilsynsdato);
    return header;
}

TDBVlxKalDLG* TfrmEdtMhvPlg::DateEdit(const char* name, const QString& field)
{
    // Every date edit is bound to dsoEdit and is capped at 120 pixels wide.
    auto* e = new TDBVlxKalDLG;
    e->setObjectName(QString::fromLatin1(name));
    e->Bind(dsoEdit, field);
    e->setMaximumWidth(120);
    return e;
}

TDBVlxComboBox* TfrmEdtMhvPlg::PairCombo(const char* name, const QString& field, bool decisions)
{
    auto* c = new TDBVlxComboBox;
    c->setObjectName(QString::fromLatin1(name));
    QStringList items, values;
    // decisions selects MhvDecisionPairs, otherwise MhvResultPairs. Codes become the stored values
    // and texts the shown items, appended in step, so items[i] shows the text of values[i].
    for (const TCodePair& p : decisions ? MhvDecisionPairs() : MhvResultPairs()) {
        values << QString::fromUtf8(p.code);
        items << QString::fromUtf8(p.text);
    }
    c->SetItems(items);
    c->SetValues(values);
    c->Bind(dsoEdit, field);
    return c;
}

QWidget* TfrmEdtMhvPlg::CreateOrderGroup()
{
    QGroupBox* box = Group("gbPaalegg", QStringLiteral("Forhåndsvarsel / Pålegg"));
    auto* form = new QFormLayout(box);
    dbeGjelder = new QLineEdit;
    dbeGjelder->setObjectName(QStringLiteral("dbeGjelder"));
    new zv::db::LineEditBinder(dbeGjelder, dsoEdit, QStringLiteral("GJELDER"));
    form->addRow(QStringLiteral("Forholdet gjelder"), dbeGjelder);
    mmKonkl = new QPlainTextEdit;
    mmKonkl->setObjectName(QStringLiteral("mmKonkl"));
    new zv::db::PlainTextBinder(mmKonkl, dsoEdit, QStringLiteral("KONKL"));
    form->addRow(QStringLiteral("Begrunnelse"), mmKonkl);
    // The three dates of the advance notice and order, each bound to its own field.
    dbkFhvDato = DateEdit("dbkFhvDato", QStringLiteral("FHVDATO"));
    form->addRow(QStringLiteral("Forhåndsvarslet"), dbkFhvDato);
    dbkFristFhv = DateEdit("dbkFristFhv", QStringLiteral("FRISTFHV"));
    form->addRow(QStringLiteral("Frist for uttalelse"), dbkFristFhv);
    dbkFrist = DateEdit("dbkFrist", QStringLiteral("FRIST"));
    form->addRow(QStringLiteral("First for utbedring"), dbkFrist);
    return box;
}

QWidget* TfrmEdtMhvPlg::CreateDecisionGroup()
{
    QGroupBox* box = Group("gbVedtak", QStringLiteral("Vedtak"));
    auto* form = new QFormLayout(box);
    dbkVedtDato = DateEdit("dbkVedtDato", QStringLiteral("VEDTDATO"));
    form->addRow(QStringLiteral("Vedtaksdato"), dbkVedtDato);
    // VEDTAK and MIDDEL both take their choices from the decision pairs.
    dbcVedtak = PairCombo("dbcVedtak", QStringLiteral("VEDTAK"), true);
    form->addRow(QStringLiteral("Vedtak"), dbcVedtak);
    dbcMiddel = PairCombo("dbcMiddel", QStringLiteral("MIDDEL"), true);
    form->addRow(QStringLiteral("Nytt varsel"), dbcMiddel);
    return box;
}

QWidget* TfrmEdtMhvPlg::CreateResultGroup()
{
    QGroupBox* box = Group("gbResultat", QStringLiteral("Resultat"));
    auto* form = new QFormLayout(box);
    dbkResDato = DateEdit("dbkResDato", QStringLiteral("RESDATO"));
    form->addRow(QStringLiteral("Resultat dato"), dbkResDato);
    // The result combo is the only one filled from the result pairs.
    dbcResultat = PairCombo("dbcResultat", QStringLiteral("RESULTAT"), false);
    form->addRow(QStringLiteral("Resultat"), dbcResultat);
    return box;
}

void TfrmEdtMhvPlg::PrintRecord()
{
    // The base printout runs first, and the lines below follow it.
    TfrmEdit::PrintRecord();
    zv::db::TableDataSet* t = EditTable();
    // Without an open table or a current record, nothing of this window's own is printed.
    if (!t || !t->active() || t->isEmpty()) return;
    // text gives a field's string trimmed; date formats a field through DateText, so a missing
    // date prints empty.
    auto text = [t](const char* field) { return t->field(QString::fromLatin1(field)).asString().trimmed(); };
    auto date = [t](const char* field) { return DateText(t->field(QString::fromLatin1(field)).asDate()); };
    // PrintWinLine takes a label and a value. The labels "%" here, "==" below and "#" at the end
    // are passed with the title, the section headings and "open" instead of field values.
    PrintWinLine(QStringLiteral("%"), windowTitle());
    // The addressee's name on the labelled row, its address on rows of their own.
    const QStringList block = module_->AddresseeBlock().split(QLatin1Char('\n'));
    // block.value(0) yields an empty string when there is no name. For example,
    // "Name\nStreet\nTown" prints Name beside Bedrift, then Street and Town on two unlabelled
    // rows.
    PrintWinLine(QStringLiteral("Bedrift"), block.value(0));
    for (qsizetype i = 1; i < block.size(); ++i) PrintWinLine(QString(), block.at(i));
    PrintWinLine(QStringLiteral("Tilsynsdato.:"), DateText(module_->InspectionDate()));
    PrintWinLine(QStringLiteral("=="), QStringLiteral("Forhåndsvarsel / Pålegg:"));
    PrintWinLine(QStringLiteral("Forholdet gjelder:"), text("GJELDER"));
    PrintWinLine(QStringLiteral("=="), QStringLiteral("Begrunnelse:"));
    // Each line of the reason prints on its own unlabelled row. Splitting at \n leaves the \r of
    // \r\n line ends, which is removed before printing.
    for (const QString& line : t->field(QStringLiteral("KONKL")).asString().split(QLatin1Char('\n')))
        PrintWinLine(QString(), QString(line).remove(QLatin1Char('\r')));
    PrintWinLine(QStringLiteral("Forhåndsvarslet:"), date("FHVDATO"));
    PrintWinLine(QStringLiteral("Frist for uttalelse:"), date("FRISTFHV"));
    PrintWinLine(QStringLiteral("First for utbedring:"), date("FRIST"));
    PrintWinLine(QStringLiteral("=="), QStringLiteral("Vedtak:"));
    // DecodePair turns the stored code into its text, using the same pair list as the combo for
    // that field.
    PrintWinLine(QStringLiteral("Vedtak:"), DecodePair(text("VEDTAK"), MhvDecisionPairs()));
    PrintWinLine(QStringLiteral("Vedtaksdato:"), date("VEDTDATO"));
    PrintWinLine(QStringLiteral("Nytt varsel:"), DecodePair(text("MIDDEL"), MhvDecisionPairs()));
    PrintWinLine(QStringLiteral("=="), QStringLiteral("Resultat:"));
    PrintWinLine(QStringLiteral("Resultat:"), DecodePair(text("RESULTAT"), MhvResultPairs()));
    PrintWinLine(QStringLiteral("Resultat dato"), date("RESDATO"));
    PrintWinLine(QStringLiteral("#"), QStringLiteral("open"));
}
