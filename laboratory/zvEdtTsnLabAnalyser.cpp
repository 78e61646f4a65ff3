/*
 * Builds and runs the record window of one analysis row, bound through dsoEdit to the module's
 * tNmk241 table. The constructor makes the module, lays out the two tabs and listens to the data
 * source's change signal, so every record change rereads the laboratory's original text and every
 * change of record or of ANALYSE picks the answer's mask format again. Focus entering the answer
 * puts the record into edit and applies the format. Validation asks for an analysis before the
 * base checks run, and saving first moves the focus off the answer.
 */
#include "zvEdtTsnLabAnalyser.h"

#include "DBMaskEdit.h"
#include "LabWindowParts.h"
#include "zvDmLabOppslag.h"
#include "zvdmEdtTsnLabAnalyser.h"

#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"
#include "framework/uFrmBrowse.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/MemDataSet.h"
#include "db/TableDataSet.h"
#include "sys/Dialogs.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

using zv::db::DataSetState;

TfrmEdtTsnLabAnalyser::TfrmEdtTsnLabAnalyser(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEdtTsnLabAnalyser"));
    setWindowTitle(QStringLiteral("Analyser og svar"));
    // Only a window opened with no list (Browse empty) gets the right kind akBedrift; otherwise
    // Kind stays as the base constructor left it.
    if (!Browse)
        Kind = akBedrift;
    PrimaryKey = QStringLiteral("NMK2410");
    CreateModule();
    CreatePages();
    // A null field means the whole record changed, and only then is the original text reread. The
    // format is reread then and also when ANALYSE itself changes, so picking another analysis
    // switches the mask at once.
    connect(dsoEdit, &zv::db::DataSource::dataChange, this, [this](zv::db::Field* f) {
        if (!f)
            ShowLabOrigin();
        if (!f || f->name().compare(QLatin1String("ANALYSE"), Qt::CaseInsensitive) == 0)
            ShowAnswerFormat();
    });
    // Run once here so the window opens with the tab and mask of the current record rather than
    // waiting for the first change signal.
    ShowLabOrigin();
    ShowAnswerFormat();
    resize(560, 360);
}

void TfrmEdtTsnLabAnalyser::CreateModule()
{
    module_ = static_cast<TdmEdtTsnLabAnalyser*>(CreateDataModule(
        [](QObject* o) { return new TdmEdtTsnLabAnalyser(o); }, QStringLiteral("dmEdtTsnLabAnalyser")));
    module_->DoCreate();
    SetEditDataSet(module_->tNmk241);
}

void TfrmEdtTsnLabAnalyser::CreatePages()
{
    auto* layout = new QVBoxLayout(pnlClient);
    pcAnalyse = new QTabWidget;
    pcAnalyse->setObjectName(QStringLiteral("pcAnalyse"));
    layout->addWidget(pcAnalyse);

    auto* data = new QWidget;
    data->setObjectName(QStringLiteral("tsAnalysedata"));
    auto* form = new QFormLayout(data);
    // Each row of dmLabOppslag's cdsAnalyser is shown as its trimmed text, two spaces and its
    // trimmed unit, e.g. "pH" and "mg/l" give "pH  mg/l". Without dmLabOppslag the combo gets no
    // list.
    cbAnalyse = LookupCombo(dsoEdit, "cbAnalyse", QStringLiteral("ANALYSE"),
                            dmLabOppslag ? dmLabOppslag->cdsAnalyser : nullptr, [](const zv::db::MemDataSet& a) {
                                return a.field(QStringLiteral("tekst")).asString().trimmed() + QStringLiteral("  ")
                                       + a.field(QStringLiteral("benevning")).asString().trimmed();
                            });
    form->addRow(QStringLiteral("Analyse:"), cbAnalyse);
    // The answer is typed as the number it is, under its analysis' format:
    // a "<" or ">" in front, a comma for the point, every digit taken.
    dbeSvar = new TDBMaskEdit;
    dbeSvar->setObjectName(QStringLiteral("dbeSvar"));
    dbeSvar->Bind(dsoEdit, QStringLiteral("SVAR"));
    // The filter is what makes AnswerEnter run when the answer gets focus.
    dbeSvar->installEventFilter(this);
    form->addRow(QStringLiteral("Svar:"), FixedWidthRow(dbeSvar, 90));
    dbeResultat = new QLineEdit;
    dbeResultat->setObjectName(QStringLiteral("dbeResultat"));
    new zv::db::LineEditBinder(dbeResultat, dsoEdit, QStringLiteral("RESULTAT"));
    StoreDecimalCommaAsPoint(dbeResultat);
    form->addRow(QStringLiteral("Resultat:"), FixedWidthRow(dbeResultat, 160));
    dbeBenevn = new QLineEdit;
    dbeBenevn->setObjectName(QStringLiteral("dbeBenevn"));
    (new zv::db::LineEditBinder(dbeBenevn, dsoEdit, QStringLiteral("BENEVN")))->setReadOnly(true);
    form->addRow(QStringLiteral("Benevning"), FixedWidthRow(dbeBenevn, 110));

    auto* done = new QGroupBox(QStringLiteral("Utført"));
    done->setObjectName(QStringLiteral("gbUtfort"));
    auto* doneForm = new QFormLayout(done);
    dbkDato = new TDBVlxKalDLG;
    dbkDato->setObjectName(QStringLiteral("dbkDato"));
    dbkDato->Bind(dsoEdit, QStringLiteral("ANDATO"));
    doneForm->addRow(QStringLiteral("Dato:"), FixedWidthRow(dbkDato, 110));
    auto* byRow = new QWidget(done);
    byRow->setMinimumHeight(26);
    vxUtfortAv = UserIdLookUp(byRow, dsoEdit, "vxUtfortAv", QStringLiteral("UTFORTAV"));
    vxUtfortAv->setGeometry(0, 0, 90, vxUtfortAv->sizeHint().height());
    doneForm->addRow(QStringLiteral("Av:"), byRow);
    form->addRow(done);
    pcAnalyse->addTab(data, QStringLiteral("Analysedata"));

    // ShowLabOrigin, called later in the constructor, writes to lblOriginal, so this page must be
    // built first.
    tsOriginal = OriginalDataPage(lblOriginal);
    pcAnalyse->addTab(tsOriginal, QStringLiteral("Originale analysedata"));
}

bool TfrmEdtTsnLabAnalyser::eventFilter(QObject* watched, QEvent* event)
{
    // The event is still passed on to the base filter, so focus-in is observed, not swallowed.
    if (watched == dbeSvar && event->type() == QEvent::FocusIn)
        AnswerEnter();
    return TfrmEdit::eventFilter(watched, event);
}

void TfrmEdtTsnLabAnalyser::AnswerEnter()
{
    zv::db::TableDataSet* t = EditTable();
    // Nothing happens for a missing or closed table, a read-only answer or a user without change
    // right for Kind, so tabbing through the answer never puts a record into edit without that
    // right.
    if (!t || !t->active() || dbeSvar->isReadOnly() || !FormHasRight(Kind, rtChange))
        return;
    if (!t->editing())
        t->edit();
    // Reapplied after edit() because an empty table gets a format only while editing.
    ShowAnswerFormat();
}

void TfrmEdtTsnLabAnalyser::ShowAnswerFormat()
{
    const zv::db::TableDataSet* t = EditTable();
    // The module is asked only for an open table that has a row or is being edited, such as a new
    // row in an empty table. Otherwise the format is empty, so no mask applies.
    const QString format = t && t->active() && (!t->isEmpty() || t->editing()) ? module_->CurrentAnswerFormat() : QString();
    // A change signal that leaves the analysis as it was also leaves the mask as it stands.
    if (format != dbeSvar->Format())
        dbeSvar->SetFormat(format);
}

void TfrmEdtTsnLabAnalyser::ShowLabOrigin()
{
    QString text;
    // The text stays empty for a closed or empty table.
    if (zv::db::TableDataSet* t = EditTable(); t && t->active() && !t->isEmpty())
        module_->LabAnalysisText(text);
    lblOriginal->setText(zv::sys::displayText(text));
    // The original tab is hidden whenever the text is empty, so a row with nothing from the
    // laboratory shows only "Analysedata".
    pcAnalyse->setTabVisible(pcAnalyse->indexOf(tsOriginal), !text.isEmpty());
}

bool TfrmEdtTsnLabAnalyser::Validate()
{
    zv::db::TableDataSet* t = EditTable();
    // A value of spaces counts as no analysis. With no table the check is skipped and the base
    // decides.
    if (t && t->field(QStringLiteral("ANALYSE")).asString().trimmed().isEmpty()) {
        ErrorText = QStringLiteral("Du har ikke fylt ut alle nødvendige felter!\rDu må minst velge analyse!");
        return false;
    }
    return TfrmEdit::Validate();
}

// The answer's edit may hold text it has not yet given its field: the focus
// goes to the result first, as the user leaving the answer would.
bool TfrmEdtTsnLabAnalyser::Save()
{
    dbeResultat->setFocus();
    return TfrmEdit::Save();
}
