/*
 * Edits one contact person of an addressee in a form of controls bound through dsoEdit to its
 * fields. The constructor makes the data module and its edit table before the controls that bind
 * to them. The e-mail field drives a link control: ShowMailLink re-reads the field on every change
 * and turns the link on or off. CaptionText names the record for the window's caption, preferring
 * the addressee the browse window relates to.
 */
#include "frmEdtKontaktpers.h"

#include "AdrWindowParts.h"
#include "MhvWindowParts.h"
#include "zvdmEdtKontaktpers.h"

#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"
#include "framework/VxWWW.h"
#include "framework/uFrmBrowse.h"

#include "core/FieldText.h"
#include "core/zvDmLookup.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/TableDataSet.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

TfrmEdtKontaktpers::TfrmEdtKontaktpers(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEdtKontaktpers"));
    setWindowTitle(QStringLiteral("Kontaktperson"));
    HelpContext = kHelpContext;
    Kind = akAdressat;
    PrimaryKey = QStringLiteral("NMK54");
    module_ = static_cast<TdmEdtKontaktpers*>(
        CreateDataModule([](QObject* o) { return new TdmEdtKontaktpers(o); }, QStringLiteral("dmEdtKontaktpers")));
    module_->DoCreate();
    // The module's table becomes the edit table only when none is set yet.
    if (!EditTable()) SetEditDataSet(module_->tNmk54);
    CreateControls();
    resize(640, 460);
}

void TfrmEdtKontaktpers::CreateControls()
{
    auto* form = new QFormLayout(pnlClient);
    vxRekv = AddresseeLookUp(dsoEdit, "vxRekv", QStringLiteral("REKV"));
    form->addRow(QStringLiteral("Adressat:"), NarrowRow(vxRekv, 90));
    // Each pair gives a field name and its caption; the field name also makes the editor's object
    // name, as "dbe" followed by the field.
    const std::pair<const char*, const char*> kEdits[] = {{"INITIAL", "Initialer:"},
                                                          {"NAVN", "Navn:"},
                                                          {"STILLING", "Stilling:"},
                                                          {"TELEFON", "Direkte telefon:"},
                                                          {"MOBIL", "Mobiltelefon:"}};
    for (const auto& [field, caption] : kEdits) {
        auto* e = new QLineEdit;
        e->setObjectName(QStringLiteral("dbe") + QString::fromLatin1(field));
        new zv::db::LineEditBinder(e, dsoEdit, QString::fromLatin1(field));
        // Initials are a code that lookups of contact persons name in upper case.
        if (QByteArray(field) == "INITIAL") TypeUpperCase(e);
        // Captions go through UTF-8 because some hold Norwegian letters.
        form->addRow(QString::fromUtf8(caption), e);
    }
    dbeEpost = new QLineEdit;
    dbeEpost->setObjectName(QStringLiteral("dbeEPOST"));
    new zv::db::LineEditBinder(dbeEpost, dsoEdit, QStringLiteral("EPOST"));
    wwwEpost = new TVxWWW;
    wwwEpost->setObjectName(QStringLiteral("wwwEpost"));
    wwwEpost->setText(QStringLiteral("E-m@il:"));
    form->addRow(wwwEpost, dbeEpost);
    // textChanged fires for typing and for the binder's loading of a record, so the link follows
    // both; the call at the end sets it for the first record.
    connect(dbeEpost, &QLineEdit::textChanged, this, [this] { ShowMailLink(); });
    auto* mmMerknad = new QPlainTextEdit;
    mmMerknad->setObjectName(QStringLiteral("mmMerknad"));
    new zv::db::PlainTextBinder(mmMerknad, dsoEdit, QStringLiteral("MERKNAD"));
    form->addRow(QStringLiteral("Merknader:"), mmMerknad);
    ShowMailLink();
}

void TfrmEdtKontaktpers::ShowMailLink()
{
    const QString address = dbeEpost->text().trimmed();
    // Any text holding an "@" counts as an address: "post@x" enables the link, "post" disables it
    // and clears the link's address.
    const bool mail = address.contains(QLatin1Char('@'));
    wwwEpost->setEnabled(mail);
    wwwEpost->setAdress(mail ? address : QString());
}

QString TfrmEdtKontaktpers::CaptionText()
{
    zv::db::TableDataSet* t = EditTable();
    if (!t) return {};
    // A record being inserted has no name yet, so the caption says it is new.
    if (t->state() == zv::db::DataSetState::Insert) return QStringLiteral("Nyregistrering");
    // When the browse window that opened this one relates it to an addressee, the caption is that
    // addressee's name rather than the person's.
    if (Browse && !Browse->RelationValue.trimmed().isEmpty()) {
        QString name;
        AdrName(Browse->RelationValue, false, name);
        return name;
    }
    // Otherwise the caption is the person's own name, trimmed.
    return ShownText(*t, "NAVN").trimmed();
}
