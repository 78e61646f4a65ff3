#include "frmEdtVurd.h"

#include "LabWindowParts.h"

#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"

#include "core/uTraceList.h"
#include "core/zvDmLookup.h"

#include "db/DataSet.h"
#include "db/DataSource.h"
#include "db/FieldBinder.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TfrmEdtVurd::TfrmEdtVurd(QWidget* owner, std::function<void(int)> update)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint), update_(std::move(update))
{
    setObjectName(QStringLiteral("frmEdtVurd"));
    setWindowTitle(QStringLiteral("Prøvevurdering/detaljer"));
    dsoVurd = new zv::db::DataSource(this);
    dsoVurd->setObjectName(QStringLiteral("dsoVurd"));
    CreateControls();
    connect(dsoVurd, &zv::db::DataSource::stateChange, this, [this] {
        UpdateButtons();
        FollowRow();
    });
    connect(dsoVurd, &zv::db::DataSource::dataChange, this, [this](zv::db::Field* f) {
        if (!f)
            FollowRow();
    });
    connect(dsoVurd, &zv::db::DataSource::dataSetChanged, this, [this] { FollowRow(); });
    if (owner)
        owner->installEventFilter(this);
    UpdateButtons();
    FollowRow();
}

// The list going from the screen (its tab hidden for the host's new record,
// another tab chosen) takes the window along: it would go on showing a
// sample the user no longer sees. The desktop minimising the program hides
// it with its owner as before.
bool TfrmEdtVurd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Hide && !event->spontaneous())
        HideAndTell();
    return QWidget::eventFilter(watched, event);
}

void TfrmEdtVurd::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Vurdering"));
    group->setObjectName(QStringLiteral("gbVurdering"));
    gbVurdering = group;
    auto* form = new QFormLayout(group);
    const TAssessmentControls controls = AddAssessmentRows(form, dsoVurd);
    cbV = controls.Combos;
    cbVedtak = controls.Decision;
    for (TDBVlxComboBox* combo : cbV)
        connect(combo, &QComboBox::activated, this, [this] { AssessmentChosen(); });
    auto* readerRow = new QWidget(group);
    readerRow->setMinimumSize(200, 26);
    vxVurdAv = UserCodeLookUp(readerRow, dsoVurd, "vxVurdAv", QStringLiteral("VURDAV"));
    vxVurdAv->setGeometry(0, 0, 70, vxVurdAv->sizeHint().height());
    form->addRow(QStringLiteral("Lest/vurdert av:"), readerRow);
    layout->addWidget(group);

    auto* buttons = new QHBoxLayout;
    auto button = [&](QPushButton*& b, const char* name, const QString& text, const QString& hint) {
        b = new QPushButton(text);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        buttons->addWidget(b);
    };
    button(btnOppdater, "btnOppdater", QStringLiteral("&Oppdater"), QStringLiteral("Oppdater den/de merkede prøven"));
    button(btnOppdaterAlle, "btnOppdaterAlle", QStringLiteral("Oppdater &alle"),
           QStringLiteral("Oppdater alle prøvene i hele prøveserien med samme data"));
    button(btnLukk, "btnLukk", QStringLiteral("&Lukk"), QStringLiteral("Lukk denne dialogen"));
    layout->addLayout(buttons);
    connect(btnOppdater, &QPushButton::clicked, this, [this] { update_(1); });
    connect(btnOppdaterAlle, &QPushButton::clicked, this, [this] { update_(8); });
    connect(btnLukk, &QPushButton::clicked, this, [this] { HideAndTell(); });
}

void TfrmEdtVurd::BindTo(zv::db::DataSet* dataSet)
{
    dsoVurd->setDataSet(dataSet);
    UpdateButtons();
    FollowRow();
}

// The values shown are the current sample's; with none, the controls are
// empty and closed (after the bound controls have shown the row).
void TfrmEdtVurd::FollowRow()
{
    bool has = false;
    try {
        const zv::db::DataSet* ds = dsoVurd->dataSet();
        has = ds && ds->active() && (ds->editing() || !ds->isEmpty());
    } catch (const std::exception& e) {
        TraceFailure(objectName(), e);
    }
    gbVurdering->setEnabled(has);
    if (has)
        return;
    // Shown empty, not written: the bound controls hear nothing of it.
    for (TDBVlxComboBox* combo : cbV) {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(-1);
    }
    {
        const QSignalBlocker block(cbVedtak);
        cbVedtak->setChecked(false);
    }
    {
        const QSignalBlocker block(vxVurdAv);
        vxVurdAv->setText(QString());
    }
    if (QLabel* label = vxVurdAv->FindLabel())
        label->clear();
}

void TfrmEdtVurd::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    UpdateButtons();
}

void TfrmEdtVurd::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit Closed();
}

void TfrmEdtVurd::HideAndTell()
{
    const bool shown = isVisible();
    hide();
    if (shown)
        emit Closed();
}

void TfrmEdtVurd::UpdateButtons()
{
    try {
        const zv::db::DataSet* ds = dsoVurd->dataSet();
        const bool editing = ds && ds->editing();
        btnOppdater->setEnabled(editing);
        btnOppdaterAlle->setEnabled(editing);
    } catch (const std::exception& e) {
        TraceFailure(objectName(), e);
        HideAndTell();
    }
}

// The one who chose an assessment is the one who assessed the sample.
void TfrmEdtVurd::AssessmentChosen()
{
    zv::db::DataSet* ds = dsoVurd->dataSet();
    if (!ds || !ds->editing())
        return;
    QString user;
    CurrentUserCode(user);
    ds->field(QStringLiteral("VURDAV")).setValue(user);
}
