#include "zvWizRekv.h"

#include "framework/LookUpDeclaration.h"

#include "AdrCodeWizard.h"
#include "zvdmWizRekv.h"

#include "core/uGlobals.h"

#include "sys/Dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

using zv::sys::Dialogs;

namespace {

QLineEdit* CodeEdit(const char* name, int width)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(width);
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
        const int at = e->cursorPosition();
        e->setText(text.toUpper());
        e->setCursorPosition(at);
    });
    return e;
}

} // namespace

TfrmWizzREKV::TfrmWizzREKV(QWidget* parent) : TfrmWizz(parent)
{
    setObjectName(QStringLiteral("frmWizzREKV"));
    setWindowTitle(QStringLiteral("Ny REKV..."));
    module_ = new TdmWizRekv(this);
    module_->DoCreate();
    CreatePages();
    // OK ends the wizard only with a proposal that may be used.
    disconnect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bOK, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 3) PlacePageShown();
    });
    rgGenerer[2]->setChecked(true);
    GenerationChosen(2);
}

TfrmWizzREKV::~TfrmWizzREKV() = default;

// Each page's own rows go between its title and the stretch the base puts last.
static QFormLayout* PageRows(QWidget* page)
{
    auto* rows = new QFormLayout;
    auto* box = static_cast<QVBoxLayout*>(page->layout());
    box->insertLayout(box->count() - 1, rows);
    return rows;
}

void TfrmWizzREKV::CreatePages()
{
    lbVei1->setText(QStringLiteral("Nytt REKV-nummer"));
    lbVei2->setText(QString());
    lbVei3->setText(QStringLiteral("generere et nytt REKV-nummer."));
    lbVei4->setText(QString());
    lbVei5->setText(QStringLiteral("Klikk Neste for å fortsette."));
    SetPageEnabled(5, false);

    lbTitle[0]->setText(QStringLiteral("Generering av REKV:"));
    auto* choose = PageRows(TabSheet[1]);
    auto* group = new QButtonGroup(this);
    const char* choices[] = {"Programmet genererer REKV", "Jeg velger første 2 siffer av REKV, programmet resten",
                             "Jeg velger første 4 siffer av REKV, programmet resten", "Jeg skriver hele REKV selv"};
    for (int i = 0; i < 4; ++i) {
        rgGenerer[i] = new QRadioButton(QString::fromUtf8(choices[i]));
        rgGenerer[i]->setObjectName(QStringLiteral("rgGenerer%1").arg(i));
        group->addButton(rgGenerer[i], i);
        choose->addRow(rgGenerer[i]);
    }
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { GenerationChosen(id); });

    lbTitle[1]->setText(QStringLiteral("Første 2 siffer:"));
    auto* two = PageRows(TabSheet[2]);
    mlOneTwo = CodeEdit("mlOneTwo", 2);
    // What is chosen here begins the addressee's code.
    DeclareLookUp(*mlOneTwo, QStringLiteral("NMK50.DBF"), QStringLiteral("A"), QStringLiteral("NMKADR.DBF"),
                  QStringLiteral("REKV"));
    two->addRow(QStringLiteral("Skriv siffrene 1 og 2 selv eller velg fra lista:"), mlOneTwo);
    lblOneTwo = new QLabel;
    lblOneTwo->setObjectName(QStringLiteral("lblOneTwo"));
    two->addRow(QStringLiteral("REKV:"), lblOneTwo);
    lblPage3Next = new QLabel(QStringLiteral("Klik Neste for å fortsette."));
    two->addRow(lblPage3Next);
    connect(mlOneTwo, &QLineEdit::textChanged, this, [this] { GroupChanged(); });

    lbTitle[2]->setText(QStringLiteral("Siffer 3 og 4:"));
    auto* four = PageRows(TabSheet[3]);
    Edit3 = CodeEdit("Edit3", 2);
    four->addRow(QStringLiteral("Skriv siffrene 3 og 4 selv eller velg fra Geogr.steder.:"), Edit3);
    cboGeo = new QComboBox;
    cboGeo->setObjectName(QStringLiteral("cboGeo"));
    four->addRow(QStringLiteral("Geografiske Steder:"), cboGeo);
    lblCounty = new QLabel;
    lblCounty->setWordWrap(true);
    four->addRow(lblCounty);
    lblPrefix = new QLabel;
    lblPrefix->setObjectName(QStringLiteral("lblPrefix"));
    four->addRow(QStringLiteral("REKV:"), lblPrefix);
    connect(cboGeo, &QComboBox::activated, this, [this](int index) {
        const QString value = cboGeo->itemData(index).toString();
        const QSignalBlocker block(Edit3);
        Edit3->setText(value);
        lblPrefix->setText(mlOneTwo->text().trimmed() + QLatin1Char(' ') + value);
    });
    connect(Edit3, &QLineEdit::textChanged, this, [this](const QString& text) {
        cboGeo->setCurrentIndex(cboGeo->findData(text));
        lblPrefix->setText(mlOneTwo->text().trimmed() + QLatin1Char(' ') + text);
    });

    lbTitle[3]->setText(QStringLiteral("Skrive selv:"));
    auto* own = PageRows(TabSheet[4]);
    Edit1 = CodeEdit("Edit1", 6);
    own->addRow(QStringLiteral("Skriv et 'nummer' med  6 tegn"), Edit1);
    lblEdit1 = new QLabel;
    lblEdit1->setObjectName(QStringLiteral("lblEdit1"));
    own->addRow(QStringLiteral("REKV:"), lblEdit1);
    lblLast = new QLabel;
    lblLast->setObjectName(QStringLiteral("lblLast"));
    own->addRow(QStringLiteral("Siste REKV i tabellen er:"), lblLast);
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& t) {
        lblEdit1->setText(t.left(2) + QLatin1Char(' ') + t.mid(2, 2) + QLatin1Char(' ') + t.mid(4));
    });
}

int TfrmWizzREKV::Choice() const
{
    for (int i = 0; i < 4; ++i)
        if (rgGenerer[i]->isChecked()) return i;
    return 2;
}

void TfrmWizzREKV::GenerationChosen(int choice)
{
    static const QList<int> kPages[] = {{0, 1}, {0, 1, 2}, {0, 1, 2, 3}, {0, 1, 4}};
    for (int page = 0; page < 6; ++page) SetPageEnabled(page, kPages[choice].contains(page));
    if (choice == 1) lblPage3Next->setText(QStringLiteral("Klik OK for å fortsette."));
    if (choice == 2) lblPage3Next->setText(QStringLiteral("Klik Neste for å fortsette."));
    if (choice == 3) lblLast->setText(module_->LastCode().value_or(QString()));
    if (!PageEnabled(ActivePage())) SetActivePage(1);
    else SetActivePage(ActivePage());
}

void TfrmWizzREKV::GroupChanged()
{
    lblOneTwo->setText(mlOneTwo->text().trimmed());
    lblPrefix->setText(mlOneTwo->text().trimmed() + QLatin1Char(' ') + Edit3->text());
    if (Choice() == 2) bNext->setEnabled(mlOneTwo->text().trimmed().size() == 2);
}

void TfrmWizzREKV::PlacePageShown()
{
    lblCounty->setText(QStringLiteral("Deres kode for Kommuner og Geografiske Steder er : ") + CountyNo
                       + QStringLiteral("  Koden kan endres i menyen: Verktøy => Innstillinger => Generelt => "
                                        "Nummer på eget fylke"));
    if (!placesFilled_) {
        placesFilled_ = true;
        cboGeo->clear();
        for (const auto& [value, text] : module_->Places(CountyNo)) cboGeo->addItem(text, value);
        cboGeo->setCurrentIndex(cboGeo->findData(Edit3->text()));
    }
    Edit3->setFocus();
}

std::optional<QString> TfrmWizzREKV::Propose()
{
    const TCodeExists exists = [this](const QString& code) { return module_->CodeExists(code); };
    const auto refused = [&](const QString& code) -> std::optional<QString> {
        const QString why = CodeRefusal(code, exists);
        if (why.isEmpty()) return code.trimmed();
        Dialogs::current().warning(why, QStringLiteral("Ugyldig REKV...."));
        return std::nullopt;
    };
    switch (Choice()) {
    case 0: {
        const TWizardProposal p = ProposeAfterLast(module_->LastCode(), exists);
        if (p.code.isEmpty()) {
            Dialogs::current().error(p.message, p.caption);
            return std::nullopt;
        }
        return p.code;
    }
    case 1: {
        const QString group = mlOneTwo->text().trimmed();
        const std::optional<QString> last = module_->LastCode(group);
        if (const auto p = ProposeInGroup(group, last)) return refused(p->code);
        QString typed = *last;
        if (!Dialogs::current().inputQuery(QStringLiteral("Tilføy siste delen manuelt"),
                                           QStringLiteral("Endre siste 2 tegn i nummeret:"), typed))
            return std::nullopt;
        return refused(typed.toUpper());
    }
    case 2: {
        if (mlOneTwo->text().trimmed().size() < 2) {
            Dialogs::current().message(QStringLiteral("Første 2 siffre mangler !"));
            SetActivePage(2);
            bNext->setEnabled(true);
            bOK->setEnabled(false);
            return std::nullopt;
        }
        const TWizardProposal p = ProposeFirstFree(mlOneTwo->text().trimmed() + Edit3->text().trimmed(), exists);
        if (p.code.isEmpty()) {
            Dialogs::current().error(p.message, p.caption);
            return std::nullopt;
        }
        if (p.code.size() != 6) return refused(p.code);
        return p.code;
    }
    default:
        return refused(Edit1->text());
    }
}

void TfrmWizzREKV::OkClicked()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<QString> code;
    try {
        code = Propose();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    if (!code) return;
    proposal_ = *code;
    accept();
}

std::optional<QString> TfrmWizzREKV::Run(QWidget* owner)
{
    TfrmWizzREKV wizard(owner);
    if (wizard.exec() != QDialog::Accepted) return std::nullopt;
    return wizard.Proposal();
}
