#include "zvEdtAnalyseTab.h"

#include "LabListFields.h"
#include "LabWindowParts.h"
#include "zvdmEdtNMk24Tab.h"

#include "framework/uFrmBrowse.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/TableDataSet.h"
#include "labtext/LabCodeFields.h"

#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using zv::db::TableDataSet;

TfrmEdtNMk24TabBase::TfrmEdtNMk24TabBase(QWidget* owner) : TfrmEdit(owner)
{
    if (!Browse)
        Kind = akBedrift;
    PrimaryKey = QStringLiteral("NMK50");
}

void TfrmEdtNMk24TabBase::Build(const std::function<TdmEdtNMk24Tab*(QObject*)>& moduleClass, const QString& moduleName)
{
    module_ = static_cast<TdmEdtNMk24Tab*>(CreateDataModule(moduleClass, moduleName));
    module_->DoCreate();
    SetEditDataSet(module_->tNmk24Tab);
    auto* layout = new QVBoxLayout(pnlClient);
    form_ = new QFormLayout;
    dbeKode = BoundEdit(dsoEdit, "dbeKode", QStringLiteral("KODE"));
    dbeKode->setMaximumWidth(90);
    form_->addRow(QStringLiteral("Kode:"), dbeKode);
    dbeTekst = BoundEdit(dsoEdit, "dbeTekst", QStringLiteral("TEKST"));
    form_->addRow(QStringLiteral("Tekst:"), dbeTekst);
    layout->addLayout(form_);
    layout->addWidget(MemoGroup(dsoEdit, QStringLiteral("Merknad"), QStringLiteral("MERKNAD"), mmMerknad), 1);
    resize(520, 360);
}

// ---------------------------------------------------------------- analysis codes

TfrmEdtAnalyseTab::TfrmEdtAnalyseTab(QWidget* owner) : TfrmEdtNMk24TabBase(owner)
{
    setObjectName(QStringLiteral("frmEdtAnalyseTab"));
    setWindowTitle(QStringLiteral("Analyse/undersøkelse"));
    Build([](QObject* o) { return new TdmEdtNMk24TabAnalyse(o); }, QStringLiteral("dmEdtNmk24Analyse"));
    edBenevning = new QLineEdit;
    edBenevning->setObjectName(QStringLiteral("edBenevning"));
    edBenevning->setMaxLength(TAnalysisCode::kUnit.Width);
    edBenevning->setMaximumWidth(110);
    edFormat = new QLineEdit;
    edFormat->setObjectName(QStringLiteral("edFormat"));
    edFormat->setMaxLength(TAnalysisCode::kNumberFormat.Width);
    edFormat->setMaximumWidth(80);
    Form()->addRow(QStringLiteral("Benevning:"), edBenevning);
    Form()->addRow(QStringLiteral("Format:"), edFormat);
    for (QLineEdit* e : {edBenevning, edFormat}) {
        e->installEventFilter(this);
        connect(e, &QLineEdit::textEdited, this, [this] { BeginEdit(); });
    }
    connect(dsoEdit, &zv::db::DataSource::dataChange, this, [this](zv::db::Field* f) {
        if (!f)
            ShowPackedFields();
    });
    connect(dsoEdit, &zv::db::DataSource::stateChange, this, [this] {
        // A new code starts with neither unit nor format.
        if (const TableDataSet* t = EditTable(); t && t->state() == zv::db::DataSetState::Insert) {
            edBenevning->clear();
            edFormat->clear();
        }
        ShowPackedFields();
    });
    ShowPackedFields();
}

// The unit and the format as stored, whenever the record is not being edited.
void TfrmEdtAnalyseTab::ShowPackedFields()
{
    const TableDataSet* t = EditTable();
    if (!t || !t->active() || t->editing())
        return;
    const TAnalysisCode code(t->isEmpty() ? QString() : FieldText(*t, "PLSU"), QString());
    edBenevning->setText(code.Unit().trimmed());
    edFormat->setText(code.NumberFormat().trimmed());
}

// Entering the unit or the format, or typing in it, begins an edit of the record.
void TfrmEdtAnalyseTab::BeginEdit()
{
    TableDataSet* t = EditTable();
    if (t && t->active() && !t->editing() && !t->isEmpty() && FormHasRight(Kind, rtChange))
        t->edit();
}

bool TfrmEdtAnalyseTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == edBenevning || watched == edFormat))
        BeginEdit();
    return TfrmEdtNMk24TabBase::eventFilter(watched, event);
}

bool TfrmEdtAnalyseTab::Save()
{
    TableDataSet* t = EditTable();
    if (t && t->editing()) {
        TAnalysisCode code(FieldText(*t, "PLSU"), QString());
        code.SetUnit(edBenevning->text());
        code.SetNumberFormat(edFormat->text());
        if (code.Plsu() != FieldText(*t, "PLSU"))
            t->field(QStringLiteral("PLSU")).setValue(code.Plsu());
    }
    return TfrmEdtNMk24TabBase::Save();
}

// ---------------------------------------------------------------- material codes

TfrmEdtMaterialeTab::TfrmEdtMaterialeTab(QWidget* owner) : TfrmEdtNMk24TabBase(owner)
{
    setObjectName(QStringLiteral("frmEdtMaterialeTab"));
    setWindowTitle(QStringLiteral("Prøvematerialer/objekter"));
    Build([](QObject* o) { return new TdmEdtNMk24TabMateriale(o); }, QStringLiteral("dmEdtNmk24Materiale"));
}
