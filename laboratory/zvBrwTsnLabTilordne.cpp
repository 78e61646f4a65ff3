#include "zvBrwTsnLabTilordne.h"

#include "LabListFields.h"
#include "zvEdtTsnLabTilordne.h"
#include "zvdmEdtTsnLabTilordne.h"

#include "framework/ListReadRight.h"

#include "core/uGlobals.h"

#include "db/DataSource.h"
#include "db/TableDataSet.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A group box under a list's grid holding one text.
QGroupBox* TextGroup(const QString& title, QLabel*& text, const char* name)
{
    auto* group = new QGroupBox(title);
    auto* layout = new QVBoxLayout(group);
    text = new QLabel;
    text->setObjectName(QString::fromLatin1(name));
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);
    return group;
}

QString Line(const zv::db::DataSet& ds, std::initializer_list<const char*> fields)
{
    QStringList parts;
    for (const char* f : fields)
        if (const QString t = FieldText(ds, f).trimmed(); !t.isEmpty())
            parts << t;
    return parts.join(QLatin1Char(' '));
}

} // namespace

// ---------------------------------------------------------------- addressee ties

TfrmBrwTsnLabTilordne::TfrmBrwTsnLabTilordne(QWidget* parent) : TfrmBrowse(parent)
{
    setObjectName(QStringLiteral("frmBrwTsnLabTilordne"));
    setWindowTitle(QStringLiteral("Tilordnede adressater"));
    Kind = akBedrift;
    RequireReadRight(*this);
    auto* dm = static_cast<TdmBrwTsnLabTilordne*>(CreateDataModule(
        [](QObject* owner) { return new TdmBrwTsnLabTilordne(owner); }, QStringLiteral("dmBrwTsnLabTilordne")));
    dm->DoCreate();
    SetListDataSet(dm->tNmkk51);
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtTsnLabTilordne(owner); };
    PrimaryKey = QStringLiteral("NMKK510");
    DataSetInsert1->setVisible(false);

    auto* under = new QHBoxLayout;
    under->addWidget(TextGroup(QStringLiteral("Adressat tilordnet i adressatregisteret"), lblVar, "lblVar"));
    under->addWidget(TextGroup(QStringLiteral("Adressat registrert på laboratorier"), lblLab, "lblLab"));
    layoutMain->addLayout(under);
    connect(dsoBrowse, &zv::db::DataSource::dataChange, this, [this](zv::db::Field* f) {
        if (!f)
            FollowRow();
    });
    FollowRow();
    resize(760, 480);
}

TdmBrwTsnLabTilordne* TfrmBrwTsnLabTilordne::Module() const
{
    return static_cast<TdmBrwTsnLabTilordne*>(DataModule);
}

void TfrmBrwTsnLabTilordne::FollowRow()
{
    const zv::db::TableDataSet* t = ListTable();
    if (!t || !t->active() || t->isEmpty()) {
        lblVar->clear();
        lblLab->clear();
        return;
    }
    lblVar->setText(Line(*t, {"VarRekv", "VarNavn"}));
    lblLab->setText(Line(*t, {"REKV", "NAVN", "NAVN2"}) + QLatin1Char('\n') + Line(*t, {"ADR2"})
                    + QLatin1Char('\n') + Line(*t, {"ADRESSE"}) + QLatin1Char('\n') + Line(*t, {"POSTNR"})
                    + QLatin1Char('\n') + Line(*t, {"TELEFON"}));
}

QString TfrmBrwTsnLabTilordne::OurText() const
{
    return lblVar->text();
}

QString TfrmBrwTsnLabTilordne::LabText() const
{
    return lblLab->text();
}

// ---------------------------------------------------------------- code ties

TfrmBrwTsnLabTilordneTab::TfrmBrwTsnLabTilordneTab(QWidget* parent) : TfrmBrowse(parent)
{
    setObjectName(QStringLiteral("frmBrwTsnLabTilordneTab"));
    setWindowTitle(QStringLiteral("Tilordnede tabellposter"));
    Kind = akBedrift;
    RequireReadRight(*this);
    auto* dm = static_cast<TdmBrwTsnLabTilordneTab*>(CreateDataModule(
        [](QObject* owner) { return new TdmBrwTsnLabTilordneTab(owner); }, QStringLiteral("dmBrwTsnLabTilordneTab")));
    dm->DoCreate();
    SetListDataSet(dm->tNmkk50);
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtTsnLabTilordneTab(owner); };
    PrimaryKey = QStringLiteral("NMKK50");
    DataSetInsert1->setVisible(false);

    layoutMain->addWidget(TextGroup(QStringLiteral("Posten registrert i tabellen på lokalnettet"), lblVar, "lblVar"));
    connect(dsoBrowse, &zv::db::DataSource::dataChange, this, [this](zv::db::Field* f) {
        if (!f)
            FollowRow();
    });
    FollowRow();
    resize(760, 480);
}

TdmBrwTsnLabTilordneTab* TfrmBrwTsnLabTilordneTab::Module() const
{
    return static_cast<TdmBrwTsnLabTilordneTab*>(DataModule);
}

void TfrmBrwTsnLabTilordneTab::FollowRow()
{
    const zv::db::TableDataSet* t = ListTable();
    lblVar->setText(!t || !t->active() || t->isEmpty() ? QString() : Line(*t, {"VarKode", "VarTekst", "VarBenevn"}));
}

QString TfrmBrwTsnLabTilordneTab::OurText() const
{
    return lblVar->text();
}
