#include "zvDmEdtSaksbeh.h"

#include "UserRights.h"

#include "core/FieldText.h"
#include "core/UserDirectory.h"
#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/Errors.h"
#include "db/TableDataSet.h"
#include "sys/Dialogs.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::DataSetState;

namespace {

TdmEdtCodeKind::TRules UserRules()
{
    TdmEdtCodeKind::TRules r;
    r.Kind = QStringLiteral("I");
    r.DuplicateText = QStringLiteral("Det finnes allerede en bruker med disse initialene.");
    r.DuplicateCaption = QStringLiteral("Initialer...");
    return r;
}

bool PartSwitchedOn(const char* setting)
{
    QString text;
    if (dmLookup) dmLookup->GetCodeText(QStringLiteral("*"), QLatin1String(setting), text);
    return SettingFlagOn(QLatin1String(setting), text);
}

// The initials as the contact person's INITIAL holds them.
QString Initials(const QString& kode)
{
    return kode.trimmed().left(3);
}

} // namespace

TdmEdtSaksbeh::TdmEdtSaksbeh(QObject* owner) : TdmEdtCodeKind(owner, UserRules())
{
    setObjectName(QStringLiteral("dmEdtSaksbeh"));
    tNMK54 = AddTable(QStringLiteral("tNMK54"), QStringLiteral("NMK54.DBF"), QStringLiteral("NMK54"));
    CheckTable = AddTable(QStringLiteral("CheckTable"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    tNmk50->setHandler(DataSetEvent::OnNewRecord, [this](DataSet& user) {
        user.field(QStringLiteral("T")).setValue(QStringLiteral("I"));
        const QString blank(zv::users::kDiverseLength, QLatin1Char(' '));
        user.field(QStringLiteral("DIVERSE"))
            .setValue(zv::users::ComposeDiverse(
                blank, std::nullopt, zv::users::EncodeRights(zv::users::NoRights(), blank, LabActive, MhvActive)));
    });
    tNmk50->setHandler(DataSetEvent::BeforeEdit, [this](DataSet& user) { editKode_ = Text(user, "KODE"); });
    tNmk50->setHandler(DataSetEvent::BeforeInsert, [this](DataSet&) { editKode_.clear(); });
    tNmk50->setHandler(DataSetEvent::AfterPost, [this](DataSet&) { ForgetPending(); });
    tNmk50->setHandler(DataSetEvent::AfterCancel, [this](DataSet&) { ForgetPending(); });
}

void TdmEdtSaksbeh::DataModuleCreate()
{
    TdmEdtCodeKind::DataModuleCreate();
    // A user's code is his initials, and a refusal calls them so.
    if (zv::db::Field* kode = tNmk50->findField(QStringLiteral("KODE"))) kode->setDisplayLabel(QStringLiteral("Initialer"));
    if (dmLookup) dmLookup->GetKontor(OwnOffice);
    LabActive = PartSwitchedOn("USELAB");
    MhvActive = PartSwitchedOn("USEMHV");
}

void TdmEdtSaksbeh::ForgetCopiedPassword()
{
    const QString diverse = Text(*tNmk50, "DIVERSE");
    tNmk50->field(QStringLiteral("DIVERSE"))
        .setValue(zv::users::ComposeDiverse(diverse, QString(),
                                            diverse.leftJustified(zv::users::kDiverseLength).mid(kRightsDigitOffset, kKindCount)));
    passwordChanged_ = false;
    copied_ = true;
}

void TdmEdtSaksbeh::ForgetPending()
{
    passwordChanged_ = false;
    copied_ = false;
    contact_.reset();
    editKode_.clear();
}

QString TdmEdtSaksbeh::ContactKey(const QString& kode) const
{
    return PadRight(OwnOffice.trimmed(), 6) + PadRight(Initials(kode), 3);
}

bool TdmEdtSaksbeh::SeekContact()
{
    if (!tNMK54->active() || !tNmk50->active() || tNmk50->isEmpty()) return false;
    const QString kode = tNmk50->state() == DataSetState::Edit && !editKode_.isEmpty() ? editKode_ : Text(*tNmk50, "KODE");
    if (Initials(kode).isEmpty()) return false;
    return tNMK54->findKey(ContactKey(kode), true);
}

QString TdmEdtSaksbeh::ContactField(const char* field)
{
    return SeekContact() ? Text(*tNMK54, field).trimmed() : QString();
}

void TdmEdtSaksbeh::SetContact(const QString& telefon, const QString& epost)
{
    contact_ = std::make_pair(telefon, epost);
}

void TdmEdtSaksbeh::SetRights(const QString& grid)
{
    const QString diverse = Text(*tNmk50, "DIVERSE");
    tNmk50->field(QStringLiteral("DIVERSE"))
        .setValue(zv::users::ComposeDiverse(diverse, std::nullopt,
                                            zv::users::EncodeRights(grid, diverse, LabActive, MhvActive)));
}

void TdmEdtSaksbeh::SetNewPassword(const QString& password)
{
    const QString diverse = Text(*tNmk50, "DIVERSE");
    tNmk50->field(QStringLiteral("DIVERSE"))
        .setValue(zv::users::ComposeDiverse(diverse, password,
                                            diverse.leftJustified(zv::users::kDiverseLength).mid(kRightsDigitOffset, kKindCount)));
    passwordChanged_ = true;
}

bool TdmEdtSaksbeh::HasPassword()
{
    return !StoredPassword(ShownText(*tNmk50, "DIVERSE")).isEmpty();
}

QString TdmEdtSaksbeh::Rights()
{
    return zv::users::DecodeRights(ShownText(*tNmk50, "DIVERSE"), LabActive, MhvActive);
}

void TdmEdtSaksbeh::BeforePost(DataSet& user)
{
    // The login seeks the initials in capitals: they are stored so, and
    // checked so against the other users'.
    user.field(QStringLiteral("KODE")).setValue(Text(user, "KODE").trimmed().toUpper());
    if (copied_ && StoredPassword(Text(user, "DIVERSE")).isEmpty()) {
        zv::sys::Dialogs::current().warning(
            QStringLiteral("Den nye brukeren er en kopi av en annen bruker, men får ikke passordet hans.\r"
                           "Gi brukeren et passord (knappen ved Passord:) før du lagrer."),
            QStringLiteral("Passord..."));
        throw zv::db::Abort();
    }
    TdmEdtCodeKind::BeforePost(user);
    // Every area gets an explicit digit; the password stays as it is.
    const QString diverse = Text(user, "DIVERSE");
    const QString grid = zv::users::DecodeRights(diverse, LabActive, MhvActive);
    user.field(QStringLiteral("DIVERSE"))
        .setValue(zv::users::ComposeDiverse(diverse, std::nullopt,
                                            zv::users::EncodeRights(grid, diverse, LabActive, MhvActive)));
    WriteContact(user);
}

// The contact person is written first: a user is never saved without his
// place in the office's list of contact persons.
void TdmEdtSaksbeh::WriteContact(DataSet& user)
{
    if (!tNMK54->active()) return;
    const bool found = !editKode_.isEmpty() && tNMK54->findKey(ContactKey(editKode_), true);
    if (!found && !tNMK54->findKey(ContactKey(Text(user, "KODE")), true)) {
        tNMK54->append();
    } else {
        tNMK54->edit();
    }
    tNMK54->field(QStringLiteral("REKV")).setValue(OwnOffice.trimmed());
    tNMK54->field(QStringLiteral("INITIAL")).setValue(Initials(Text(user, "KODE")));
    tNMK54->field(QStringLiteral("NAVN")).setValue(Text(user, "TEKST"));
    // The mirror shows as much of the position as the contact persons' field
    // holds; the user's own record keeps it whole.
    zv::db::Field& position = tNMK54->field(QStringLiteral("STILLING"));
    position.setValue(position.fitted(Text(user, "PLSU")));
    if (contact_) {
        tNMK54->field(QStringLiteral("TELEFON")).setValue(contact_->first);
        tNMK54->field(QStringLiteral("EPOST")).setValue(contact_->second);
    }
    try {
        tNMK54->post();
    } catch (...) {
        if (tNMK54->editing()) tNMK54->cancel();
        throw;
    }
}

// A user who may go takes his contact-person record with him; the
// references to a user say nothing about his contact-person record.
void TdmEdtSaksbeh::TableBeforeDelete(zv::db::TableDataSet& table)
{
    if (&table != tNmk50) return;
    TdmEdtCodeKind::TableBeforeDelete(table);
    DeleteContact(table);
}

void TdmEdtSaksbeh::DeleteContact(DataSet& user)
{
    if (tNMK54->active() && !Initials(Text(user, "KODE")).isEmpty()
        && tNMK54->findKey(ContactKey(Text(user, "KODE")), true))
        tNMK54->deleteRecord();
}
