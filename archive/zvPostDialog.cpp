#include "zvPostDialog.h"

#include "ArchiveLookups.h"

#include "framework/VlxEdit.h"
#include "framework/VxLookUp.h"
#include "sys/Dialogs.h"
#include "sys/Registry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

using zv::sys::DialogButton;
using zv::sys::Dialogs;

namespace {

const QString kSection = QStringLiteral("PostDialog");
QDate g_today;

const QStringList kPeriods = {QStringLiteral("Denne uke             (m t/m fr)"),
                              QStringLiteral("Denne+forrige uke (m t/m fr) "),
                              QStringLiteral("Siste 4 uker            (m t/m fr)"),
                              QStringLiteral("Nåværende måned"), QStringLiteral("Nåværende- + Forrige mnd")};

// A group of radio buttons in a box; the buttons' ids are their item indexes
// and their object names the group's name with the index.
QButtonGroup* RadioGroup(QWidget* owner, QLayout* into, const QString& name, const QString& caption,
                         const QStringList& items, bool horizontal = false)
{
    auto* box = new QGroupBox(caption, owner);
    box->setObjectName(name);
    QBoxLayout* layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(box)) : new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    group->setObjectName(name + QStringLiteral("Buttons"));
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items.at(i), box);
        b->setObjectName(name + QString::number(i));
        group->addButton(b, i);
        layout->addWidget(b);
    }
    group->button(0)->setChecked(true);
    into->addWidget(box);
    return group;
}

void SetIndex(QButtonGroup* group, int index)
{
    if (QAbstractButton* b = group->button(index))
        b->setChecked(true);
}

QCheckBox* Check(QWidget* owner, const QString& name, const QString& text)
{
    auto* box = new QCheckBox(text, owner);
    box->setObjectName(name);
    return box;
}

TVlxKalDLG* DateEdit(QWidget* owner, const QString& name)
{
    auto* edit = new TVlxKalDLG(owner);
    edit->setObjectName(name);
    return edit;
}

QString DateText(const TVlxKalDLG* edit)
{
    const QDate d = edit->Date();
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QWidget* Row(QWidget* owner, std::initializer_list<QWidget*> widgets)
{
    auto* row = new QWidget(owner);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets) {
        w->setParent(row);
        layout->addWidget(w);
    }
    layout->addStretch();
    return row;
}

} // namespace

QDate TfrmPostDialog::Today()
{
    return g_today.isValid() ? g_today : QDate::currentDate();
}

void TfrmPostDialog::SetToday(const QDate& day)
{
    g_today = day;
}

TfrmPostDialog::TfrmPostDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPostDialog"));
    setWindowTitle(QStringLiteral("Innstillinger postliste...."));
    setProperty("helpContext", 5010);
    CurrentYear = Today().year();
    auto* main = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    main->addWidget(PageControl1);

    // ---- page "Standard"
    auto* standard = new QWidget(PageControl1);
    standard->setObjectName(QStringLiteral("tsStandard"));
    auto* s = new QVBoxLayout(standard);
    rgMain = RadioGroup(standard, s, QStringLiteral("rgMain"), QStringLiteral("Bruk"),
                        {QStringLiteral("Tids-inndeling"), QStringLiteral("JournalNr-inndeling")}, true);

    pnlNr = new QWidget(standard);
    pnlNr->setObjectName(QStringLiteral("pnlNr"));
    auto* nr = new QHBoxLayout(pnlNr);
    eFraJnr = new QLineEdit(pnlNr);
    eFraJnr->setObjectName(QStringLiteral("eFraJnr"));
    eTilJnr = new QLineEdit(pnlNr);
    eTilJnr->setObjectName(QStringLiteral("eTilJnr"));
    for (QLineEdit* e : {eFraJnr, eTilJnr}) {
        e->setInputMask(QStringLiteral("9999-99999"));
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000-000000")) + 12);
    }
    auto* reset = new QPushButton(QStringLiteral("Tilbakestill"), pnlNr);
    reset->setObjectName(QStringLiteral("Button4"));
    connect(reset, &QPushButton::clicked, this, [this] { ResetNumbers(); });
    nr->addWidget(new QLabel(QStringLiteral("Jrnlnr  Fra:"), pnlNr));
    nr->addWidget(eFraJnr);
    nr->addWidget(new QLabel(QStringLiteral("til og med:"), pnlNr));
    nr->addWidget(eTilJnr);
    nr->addWidget(reset);
    nr->addStretch();
    s->addWidget(pnlNr);

    pnlTid = new QWidget(standard);
    pnlTid->setObjectName(QStringLiteral("pnlTid"));
    auto* tid = new QVBoxLayout(pnlTid);
    tid->setContentsMargins(0, 0, 0, 0);
    rgTid = RadioGroup(pnlTid, tid, QStringLiteral("rgTid"), QStringLiteral("Tidsperiode:"), kPeriods);
    cbDateType = new TVlxComboBox(pnlTid);
    cbDateType->setObjectName(QStringLiteral("cbDateType"));
    cbDateType->addItems({QStringLiteral("Registreringsdato"), QStringLiteral("Statusdato")});
    cbDateType->SetValues({QStringLiteral("REGDATO"), QStringLiteral("FRIST")});
    tid->addWidget(new QLabel(QStringLiteral("Dato som skal være med i spørringen gjelder:"), pnlTid));
    tid->addWidget(Row(pnlTid, {cbDateType}));
    mkDate1 = DateEdit(pnlTid, QStringLiteral("mkDate1"));
    mkDate2 = DateEdit(pnlTid, QStringLiteral("mkDate2"));
    tid->addWidget(Row(pnlTid, {new QLabel(QStringLiteral("Fra:")), mkDate1, new QLabel(QStringLiteral("til og med:")),
                                mkDate2}));
    s->addWidget(pnlTid);

    auto* form = new QFormLayout;
    vxStatus = new TVlxComboBox(standard);
    vxStatus->setObjectName(QStringLiteral("vxStatus"));
    vxStatus->addItems({QStringLiteral("Alle"), QStringLiteral("Saksbehandling"), QStringLiteral("Under behandling"),
                        QStringLiteral("Behandlet"), QStringLiteral("Til etterretning")});
    vxStatus->SetValues({QString(), QStringLiteral("S"), QStringLiteral("U"), QStringLiteral("B"), QStringLiteral("T")});
    cbStatusDato = Check(standard, QStringLiteral("cbStatusDato"), QStringLiteral("Status Dato er blank"));
    form->addRow(QStringLiteral("Status"), Row(standard, {vxStatus, cbStatusDato}));
    vxSaksbeh = new TVxLookUp(standard);
    vxSaksbeh->setObjectName(QStringLiteral("vxSaksbeh"));
    ArchiveLookups::User(*vxSaksbeh);
    form->addRow(QStringLiteral("Kun en Saksbeh."), vxSaksbeh);
    s->addLayout(form);
    rgInnUt = RadioGroup(standard, s, QStringLiteral("rgInnUt"), QStringLiteral("Inn / Ut: "),
                         {QStringLiteral("Utgående + Innkommende"), QStringLiteral("Kun Utgående"),
                          QStringLiteral("Kun Innkommende")},
                         true);
    rgOffentlig = RadioGroup(standard, s, QStringLiteral("rgOffentlig"), QStringLiteral("Offentlig"),
                             {QStringLiteral("Offentlig liste"), QStringLiteral("Dagens journal")}, true);
    cbSammen = Check(standard, QStringLiteral("cbSammen"), QStringLiteral("Ta med sammendrag ved utskrift"));
    s->addWidget(cbSammen);
    PageControl1->addTab(standard, QStringLiteral("Standard"));

    // ---- page "Offentlig postliste"
    auto* publicPage = new QWidget(PageControl1);
    publicPage->setObjectName(QStringLiteral("tsOffentlig"));
    auto* p = new QVBoxLayout(publicPage);
    rgVisWhat = RadioGroup(publicPage, p, QStringLiteral("rgVisWhat"), QStringLiteral("Vis:"),
                           {QStringLiteral("Utgående post som er behandlet"), QStringLiteral("Innkommende post")});
    rgTid2 = RadioGroup(publicPage, p, QStringLiteral("rgTid2"), QStringLiteral("Tidsperiode:"), kPeriods);
    mkDate3 = DateEdit(publicPage, QStringLiteral("mkDate3"));
    mkDate4 = DateEdit(publicPage, QStringLiteral("mkDate4"));
    p->addWidget(Row(publicPage, {new QLabel(QStringLiteral("Fra:")), mkDate3, new QLabel(QStringLiteral("til og med:")),
                                  mkDate4}));
    auto* shown = new QGroupBox(QStringLiteral("Ved \"Unntatt offentlighet\" vises:"), publicPage);
    auto* shownLayout = new QHBoxLayout(shown);
    cbSaksbeh = Check(shown, QStringLiteral("cbSaksbeh"), QStringLiteral("Saksbeh"));
    cbArkiv = Check(shown, QStringLiteral("cbArkiv"), QStringLiteral("Arkiv"));
    cbAdressat = Check(shown, QStringLiteral("cbAdressat"), QStringLiteral("Adressat"));
    cbDok = Check(shown, QStringLiteral("cbDok"), QStringLiteral("Dok / Overskrift"));
    for (QCheckBox* c : {cbSaksbeh, cbArkiv, cbAdressat, cbDok})
        shownLayout->addWidget(c);
    cbSaksbeh->setChecked(true);
    cbArkiv->setChecked(true);
    p->addWidget(shown);
    p->addStretch();
    PageControl1->addTab(publicPage, QStringLiteral("Offentlig postliste"));

    // ---- buttons
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Avbryt"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    auto* save = new QPushButton(QStringLiteral("Lagre innstilling"), this);
    save->setObjectName(QStringLiteral("Button3"));
    buttons->addWidget(save);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    main->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { Ok(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, [this] { SaveOptions(); });

    connect(rgMain, &QButtonGroup::idClicked, this, [this] { ModeChosen(); });
    connect(rgTid, &QButtonGroup::idClicked, this, [this] { PeriodChosen(false); });
    connect(rgTid2, &QButtonGroup::idClicked, this, [this] { PeriodChosen(true); });
    connect(cbDateType, &QComboBox::currentIndexChanged, this, [this] { DateTypeChanged(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            PeriodChosen(true);
    });

    mkDate2->SetDate(Today());
    PeriodChosen(false);
    PeriodChosen(true);
    LoadOptions();
    ModeChosen();
    DateTypeChanged();
}

void TfrmPostDialog::PeriodChosen(bool publicPage)
{
    const int item = (publicPage ? rgTid2 : rgTid)->checkedId();
    (publicPage ? mkDate3 : mkDate1)->SetDate(PostList::PeriodStart(Today(), item));
    (publicPage ? mkDate4 : mkDate2)->SetDate(Today());
}

void TfrmPostDialog::ModeChosen()
{
    const bool byNumber = rgMain->checkedId() == 1;
    pnlTid->setVisible(!byNumber);
    pnlNr->setVisible(byNumber);
}

void TfrmPostDialog::DateTypeChanged()
{
    const bool registration = cbDateType->currentIndex() == 0;
    cbStatusDato->setVisible(registration);
    if (!registration)
        cbStatusDato->setChecked(false);
}

void TfrmPostDialog::ResetNumbers()
{
    eFraJnr->setText(QStringLiteral("0000-00000"));
    eTilJnr->setText(QString::number(CurrentYear) + QStringLiteral("-99999"));
}

PostList::TOptions TfrmPostDialog::Options() const
{
    PostList::TOptions o;
    o.publicPage = PageControl1->currentIndex() == 1;
    o.byNumber = rgMain->checkedId() == 1;
    o.fromJnr = eFraJnr->text();
    o.toJnr = eTilJnr->text();
    o.dateField = cbDateType->Values().value(cbDateType->currentIndex());
    o.date1 = DateText(mkDate1);
    o.date2 = DateText(mkDate2);
    o.saksbeh = vxSaksbeh->text();
    o.status = vxStatus->Values().value(vxStatus->currentIndex());
    o.statusText = vxStatus->currentText();
    o.statusDateBlank = cbStatusDato->isChecked();
    o.innUt = rgInnUt->checkedId();
    o.publicMode = rgOffentlig->checkedId() == 0;
    o.incoming = rgVisWhat->checkedId() == 1;
    o.date3 = DateText(mkDate3);
    o.date4 = DateText(mkDate4);
    return o;
}

bool TfrmPostDialog::OfficeJournal() const
{
    return PageControl1->currentIndex() == 0 && rgOffentlig->checkedId() == 1;
}

bool TfrmPostDialog::WithSummary() const
{
    return cbSammen->isChecked();
}

QString TfrmPostDialog::PublicListOptions() const
{
    QString options = QStringLiteral("0000");
    const QCheckBox* boxes[] = {cbArkiv, cbSaksbeh, cbAdressat, cbDok};
    for (int i = 0; i < 4; ++i)
        if (boxes[i]->isChecked())
            options[i] = QLatin1Char('1');
    return options;
}

void TfrmPostDialog::Ok()
{
    Filter.clear();
    Title.clear();
    PostList::TOptions o = Options();
    // A period needs two dates that can be read, the first not after the last.
    const bool periodAsked = o.publicPage || !o.byNumber;
    const TVlxKalDLG* first = o.publicPage ? mkDate3 : mkDate1;
    const TVlxKalDLG* last = o.publicPage ? mkDate4 : mkDate2;
    if (periodAsked && (!first->Date().isValid() || !last->Date().isValid())) {
        Dialogs::current().warning(QStringLiteral("Ugyldig dato. Skriv datoene som dd.mm.åååå."));
        return;
    }
    if (PostList::AsksForBlankStatusDate(o)) {
        zv::sys::DialogMessage q;
        q.text = QStringLiteral("Vil du kun ha saker som er...\r\"Til Saksbehandling\" ?");
        q.caption = QStringLiteral("\"Til Saksbehandling\" ?");
        q.icon = zv::sys::DialogIcon::Question;
        q.buttons = zv::sys::DialogButtons::YesNo;
        if (Dialogs::current().ask(q) == DialogButton::Yes) {
            cbStatusDato->setChecked(true);
            o.statusDateBlank = true;
        }
    }
    const PostList::TFilter f = PostList::BuildFilter(o, PublicList);
    Filter = f.filter;
    Title = f.title;
    PublicList = f.publicList;
    accept();
}

void TfrmPostDialog::LoadOptions()
{
    const zv::sys::Registry reg = zv::sys::Registry::application();
    SetIndex(rgMain, reg.readInteger(kSection, QStringLiteral("Inndeling"), 0));
    SetIndex(rgTid, reg.readInteger(kSection, QStringLiteral("Tidsperiode"), 0));
    SetIndex(rgTid2, reg.readInteger(kSection, QStringLiteral("Tidsperiode2"), 0));
    SetIndex(rgInnUt, reg.readInteger(kSection, QStringLiteral("InnUt"), 0));
    eFraJnr->setText(reg.readString(kSection, QStringLiteral("JN1"), QStringLiteral("0000-00000")));
    eTilJnr->setText(reg.readString(kSection, QStringLiteral("JN2"), QString::number(CurrentYear) + QStringLiteral("-99999")));
    SetIndex(rgOffentlig, reg.readInteger(kSection, QStringLiteral("Offentlig"), 0));
    cbDateType->setCurrentIndex(qBound(0, reg.readInteger(kSection, QStringLiteral("DateType"), 0), 1));
    vxStatus->setCurrentIndex(qBound(0, reg.readInteger(kSection, QStringLiteral("Status"), 0), 4));
    cbStatusDato->setChecked(reg.readBool(kSection, QStringLiteral("StatusDato"), false));
    vxSaksbeh->setText(reg.readString(kSection, QStringLiteral("Saksbeh")));
    cbSammen->setChecked(reg.readBool(kSection, QStringLiteral("Sammendrag"), false));
    cbSaksbeh->setChecked(reg.readBool(kSection, QStringLiteral("cbSaksbeh"), true));
    cbArkiv->setChecked(reg.readBool(kSection, QStringLiteral("cbArkiv"), true));
    cbDok->setChecked(reg.readBool(kSection, QStringLiteral("cbDok"), false));
    cbAdressat->setChecked(reg.readBool(kSection, QStringLiteral("cbAdressat"), false));
    // The restored periods give their dates.
    PeriodChosen(false);
    PeriodChosen(true);
}

void TfrmPostDialog::SaveOptions()
{
    zv::sys::Registry reg = zv::sys::Registry::application();
    const bool stored = reg.writeInteger(kSection, QStringLiteral("Inndeling"), rgMain->checkedId()) &&
                        reg.writeInteger(kSection, QStringLiteral("Tidsperiode"), rgTid->checkedId()) &&
                        reg.writeInteger(kSection, QStringLiteral("Tidsperiode2"), rgTid2->checkedId()) &&
                        reg.writeInteger(kSection, QStringLiteral("InnUt"), rgInnUt->checkedId()) &&
                        reg.writeString(kSection, QStringLiteral("JN1"), eFraJnr->text()) &&
                        reg.writeString(kSection, QStringLiteral("JN2"), eTilJnr->text()) &&
                        reg.writeInteger(kSection, QStringLiteral("Offentlig"), rgOffentlig->checkedId()) &&
                        reg.writeInteger(kSection, QStringLiteral("DateType"), cbDateType->currentIndex()) &&
                        reg.writeInteger(kSection, QStringLiteral("Status"), vxStatus->currentIndex()) &&
                        reg.writeBool(kSection, QStringLiteral("StatusDato"), cbStatusDato->isChecked()) &&
                        reg.writeString(kSection, QStringLiteral("Saksbeh"), vxSaksbeh->text()) &&
                        reg.writeBool(kSection, QStringLiteral("Sammendrag"), cbSammen->isChecked()) &&
                        reg.writeBool(kSection, QStringLiteral("cbSaksbeh"), cbSaksbeh->isChecked()) &&
                        reg.writeBool(kSection, QStringLiteral("cbArkiv"), cbArkiv->isChecked()) &&
                        reg.writeBool(kSection, QStringLiteral("cbDok"), cbDok->isChecked()) &&
                        reg.writeBool(kSection, QStringLiteral("cbAdressat"), cbAdressat->isChecked());
    if (!stored)
        Dialogs::current().warning(QStringLiteral("Innstillingene kunne ikke lagres."));
}
