/*
 * Keeps the laboratory orders and the texts their windows show, from seven cursors over the order,
 * addressee, inspection, import, postcode and code tables. A new order passes through the
 * AfterInsert stamp, LinkChanged each time its link is set, and BeforePost, which draws its id.
 * addressee_ is state that these steps share: ReadOrderAddressee, AfterInsert and LinkChanged
 * write it, and AssignmentText and MakeOrderSheet read it, so ReadOrderAddressee must run first
 * for the current order. List rows compute their texts in the CalcFields handler, while ahead_
 * seeks the look-ups of the rows about to be drawn in batches.
 */
#include "zvdmEdtOrdre.h"

#include "LabListFields.h"
#include "LabTextFile.h"
#include "OrderSheet.h"
#include "SampleKind.h"
#include "zvOrdreConst.h"
#include "zvTsnLabConst.h"

#include "core/ServerWork.h"
#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/TableDataSet.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"
#include "sys/Folders.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::DataSetState;
using zv::db::FieldType;
using zv::db::TableDataSet;

namespace {

constexpr FieldType kStr = FieldType::String;

// The fields of an order in the order the lists show them.
constexpr TLabListField kOrderFields[] = {
    {"OrdreCalc", "Ordrenummer", kStr, 9},
    {"CurrVirAdr", "", kStr, 30},
    {"DATO", "Dato", FieldType::Date, 0, 11},
    {"GJELDER", "Gjelder"},
    {"MERKET", "Merket"},
    {"SAKSBEH", "Saksbeh"},
    {"SbKode", "Saksb", kStr, 3},
    {"STATUS", "Status"},
    {"UTFORT", "Statusdato", FieldType::Date, 0, 11},
    {"ORDREID", ""},
    {"TYPE", ""},
    {"PRVTYPE", ""},
    {"LINKID", ""},
    {"BRANKODE", ""},
    {"AKTIVITET", ""},
    {"MERKNAD", "", FieldType::Memo},
    {"OPPDRAG", ""},
    {"OrdreTilordning", "", kStr, 40},
};

// Sets a field named by a Latin-1 C string.
void Set(DataSet& ds, const char* field, const QVariant& value)
{
    ds.field(QString::fromLatin1(field)).setValue(value);
}

QString DateText(const QDate& date)
{
    // An invalid date, such as an empty date field, gives an empty text instead of a formatted
    // one.
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// "Dato: <date>\nOmråde: <text>": the date and area of an inspection or import case.
QString CaseText(const TableDataSet& table, const char* dateField, const char* areaField)
{
    return QStringLiteral("Dato: ") + DateText(table.field(QString::fromLatin1(dateField)).asDate())
           + QStringLiteral("\nOmråde: ") + FieldText(table, areaField).trimmed();
}

} // namespace

TdmEdtOrdre::TdmEdtOrdre(QObject* owner) : TdmSemaphor(owner)
{
    setObjectName(QStringLiteral("dmEdtOrdre"));
    // The postcodes open before the addressees whose address names the post place.
    tNmk52 = AddTable(QStringLiteral("tNmk52"), QStringLiteral("NMK52.DBF"), QStringLiteral("NMK52"));
    // The addressees are sought by id, and the keys pass through RightPos(…, 7) as every seek in
    // this file does.
    tNMkAdr = AddTable(QStringLiteral("tNMkAdr"), QStringLiteral("NMKADR.DBF"), QStringLiteral("VIRID"));
    tKoder = AddTable(QStringLiteral("tKoder"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    // A second cursor on NMK50, by TABID, turns an order's SAKSBEH (a code record id) back into
    // the officer's code or name. tKoder, which is sought by T+KODE, is not moved by this.
    tKodeTabId = AddTable(QStringLiteral("tKodeTabId"), QStringLiteral("NMK50.DBF"), QStringLiteral("TABID"));
    tNMkMht = AddTable(QStringLiteral("tNMkMht"), QStringLiteral("NMKMHT.DBF"), QStringLiteral("NMKMHT"));
    tNMkImp = AddTable(QStringLiteral("tNMkImp"), QStringLiteral("NMKIMP.DBF"), QStringLiteral("NMKIMP"));
    tNMkordre = AddTable(QStringLiteral("tNMkordre"), QStringLiteral("NMKORDRE.DBF"), QStringLiteral("ORDREID"));
    // The calculated fields that tNMkordreCalcFields sets must be declared before the CalcFields
    // handler can write them.
    DeclareFields();
    tNMkordre->setHandler(DataSetEvent::AfterInsert, [this](DataSet& ds) { tNMkordreAfterInsert(ds); });
    tNMkordre->setHandler(DataSetEvent::BeforePost, [this](DataSet& ds) { tNMkordreBeforePost(ds); });
    tNMkordre->setHandler(DataSetEvent::OnCalcFields, [this](DataSet& ds) {
        if (ahead_.Collecting()) return;
        // The current order's look-ups sought together, as a screen's are.
        ahead_.SeekRow(ds);
        tNMkordreCalcFields(ds);
    });
    // As tNMkordreCalcFields() seeks them.
    ahead_.Install(
        *tNMkordre,
        [this](const DataSet& order, TRowSeeksAhead::TKeys& keys) {
            // The first key of each row is its officer's record id. The link then goes to the
            // addressees for types 1 and 5, to the inspections for 3 and to the import cases for
            // 4, as in AddresseeIdOf. An empty TYPE is taken as the module's kind, as AddresseeOf
            // does.
            keys.emplace_back(tKodeTabId, RightPos(FieldText(order, "SAKSBEH"), 7));
            QString type = FieldText(order, "TYPE").trimmed();
            if (type.isEmpty()) type = QString::number(Kind());
            const QString link = RightPos(FieldText(order, "LINKID"), 7);
            if (type == QLatin1String("1") || type == QLatin1String("5")) keys.emplace_back(tNMkAdr, link);
            else if (type == QLatin1String("3")) keys.emplace_back(tNMkMht, link);
            else if (type == QLatin1String("4")) keys.emplace_back(tNMkImp, link);
        },
        [this](const TRowSeeksAhead::TKeys& found) { SeekAddresseesAhead(found); });
    // The link may come with the whole new record or on its own.
    connect(tNMkordre, &DataSet::dataChanged, this, [this](zv::db::Field* f) {
        // LinkChanged ignores every state but Insert, so a whole-record change while scrolling or
        // editing a stored order does nothing here.
        if (!f || f->name().compare(QLatin1String("LINKID"), Qt::CaseInsensitive) == 0)
            LinkChanged();
    });
}

void TdmEdtOrdre::DeclareFields()
{
    DeclareLabListFields(*tNMkordre, kOrderFields);
}

void TdmEdtOrdre::DataModuleCreate()
{
    TdmSemaphor::DataModuleCreate();
    // Only orders of the owner's Tag are shown. For example, Tag 3 sets the query TYPE="3". When
    // ShowEveryKind was called before creation, no query is set.
    if (!everyKind_)
        tNMkordre->setQuery(QStringLiteral("TYPE=\"%1\"").arg(Kind()));
}

int TdmEdtOrdre::Kind() const
{
    // The kind is read from the parent at each call, so it follows the module's current owner.
    return ComponentTag(parent());
}

void TdmEdtOrdre::ShowEveryKind()
{
    everyKind_ = true;
    // On a closed table the flag alone is enough, because DataModuleCreate checks it before
    // setting a query.
    if (tNMkordre->active())
        tNMkordre->setQuery(QString());
}

// ---------------------------------------------------------------- new orders

void TdmEdtOrdre::tNMkordreAfterInsert(DataSet& order)
{
    order.field(QStringLiteral("DATO")).setValue(zv::sys::Clock::current().today());
    Set(order, "STATUS", QString::fromLatin1(kOrderUnderWork));
    Set(order, "TYPE", QString::number(Kind()));
    // addressee_ holds the addressee read last, so the new order takes that addressee's officer
    // until its own link is set.
    Set(order, "SAKSBEH", addressee_.CaseOfficer);
}

// A new order's link is written once the order has begun (by the list it
// is made in, or by the addressee chosen): the order takes that addressee's
// case officer unless one is set.
void TdmEdtOrdre::LinkChanged()
{
    if (tNMkordre->state() != DataSetState::Insert)
        return;
    const TOrderAddressee a = AddresseeOf(*tNMkordre);
    addressee_ = a;
    // An officer already entered is kept, and an addressee without an officer leaves the field as
    // it is.
    if (FieldText(*tNMkordre, "SAKSBEH").trimmed().isEmpty() && !a.CaseOfficer.isEmpty())
        Set(*tNMkordre, "SAKSBEH", a.CaseOfficer);
}

void TdmEdtOrdre::tNMkordreBeforePost(DataSet& order)
{
    if (order.state() != DataSetState::Insert)
        return;
    // The link is read again at the post, so addressee_ and SAKSBEH match the link the order is
    // stored with.
    LinkChanged();
    // The id keeps the semaphore until the order is written; a refused
    // semaphore aborts the post.
    QString id;
    NextKey(*tNMkordre, QStringLiteral("ORDREID"), id, true, QStringLiteral("ORDREID"));
    Set(order, "ORDREID", id);
}

// ---------------------------------------------------------------- the addressee

QString TdmEdtOrdre::AddresseeIdOf(const QString& type, const QString& linkid, TOrderAddressee& a)
{
    // Types 1 and 5 link the addressee directly. Types 3 and 4 link an inspection or an import
    // case whose VIRID names the addressee, and they also fill a's case text. Any other type, an
    // empty link, a closed table or a failed seek gives an empty id.
    const QString t = type.trimmed();
    if (linkid.trimmed().isEmpty())
        return {};
    if (t == QLatin1String("1") || t == QLatin1String("5"))
        return linkid;
    if (t == QLatin1String("3") && tNMkMht->active() && tNMkMht->findKey(RightPos(linkid, 7), true)) {
        a.Inspection = CaseText(*tNMkMht, "TSNDATO", "OMRADE");
        return FieldText(*tNMkMht, "VIRID");
    }
    if (t == QLatin1String("4") && tNMkImp->active() && tNMkImp->findKey(RightPos(linkid, 7), true)) {
        a.Import = CaseText(*tNMkImp, "IMPDATO", "AVSENDER");
        return FieldText(*tNMkImp, "VIRID");
    }
    return {};
}

TOrderAddressee TdmEdtOrdre::AddresseeOf(const DataSet& order)
{
    TOrderAddressee a;
    // A new order is linked before its kind is stamped: it is of the module's kind.
    QString type = FieldText(order, "TYPE");
    if (type.trimmed().isEmpty())
        type = QString::number(Kind());
    const QString virid = AddresseeIdOf(type, FieldText(order, "LINKID"), a);
    // When no addressee is found, `a` is returned empty apart from any case text AddresseeIdOf
    // already wrote.
    if (virid.trimmed().isEmpty() || !tNMkAdr->active() || !tNMkAdr->findKey(RightPos(virid, 7), true))
        return a;
    const DataSet& adr = *tNMkAdr;
    // When NAVN2 is empty, the outer trim drops the joining space, so "Kontor" + " " + "" gives
    // "Kontor".
    a.Name = (FieldText(adr, "NAVN").trimmed() + QLatin1Char(' ') + FieldText(adr, "NAVN2").trimmed()).trimmed();
    a.Rekv = FieldText(adr, "REKV");
    const QString postnr = FieldText(adr, "POSTNR").trimmed();
    // The address is two lines: the street, then postcode and place. MakeOrderSheet splits it on
    // the newline.
    a.Address = FieldText(adr, "ADR2").trimmed() + QLatin1Char('\n') + postnr + QLatin1Char(' ') + PostPlace(postnr);
    // The addressee stores a user code, while an order stores the officer's code record id, so the
    // code is turned into that TABID.
    a.CaseOfficer = UserTabIdOf(FieldText(adr, "SAKSBEH"));
    return a;
}

void TdmEdtOrdre::ReadOrderAddressee()
{
    addressee_ = {};
    // An empty table with no edit has no current order. A new order being inserted into an empty
    // table still counts.
    if (!tNMkordre->active() || (tNMkordre->isEmpty() && !tNMkordre->editing()))
        return;
    try {
        // addressee_ was cleared first, so on a failure it stays empty and is not left holding the
        // previous order's addressee.
        addressee_ = AddresseeOf(*tNMkordre);
    } catch (const std::exception& e) {
        // Any std::exception from the seeks becomes a TZvError with the user-facing prefix, which
        // FollowOrder shows.
        throw TZvError(QStringLiteral("Kunne ikke sjekke adressat-data: ") + QString::fromUtf8(e.what()));
    }
}

QString TdmEdtOrdre::AssignmentText() const
{
    if (!tNMkordre->active() || (tNMkordre->isEmpty() && !tNMkordre->editing()))
        return {};
    return OrderAssignmentText(FieldText(*tNMkordre, "TYPE"), addressee_);
}

QString TdmEdtOrdre::FollowOrder()
{
    try {
        ReadOrderAddressee();
    } catch (const TZvError& e) {
        // The failure is shown rather than passed on, and the text is then built from the empty
        // addressee.
        zv::sys::Dialogs::current().error(e.text());
    }
    return AssignmentText();
}

QStringList TdmEdtOrdre::CustomerCodes()
{
    TOrderAddressee unused;
    // Type "1" makes AddresseeIdOf return LINKID as it stands, without going through an inspection
    // or import case.
    const QString virid = AddresseeIdOf(QStringLiteral("1"), FieldText(*tNMkordre, "LINKID"), unused);
    if (virid.trimmed().isEmpty() || !tNMkAdr->findKey(RightPos(virid, 7), true))
        return OrderCustomerCodes(QString(), QString());
    return OrderCustomerCodes(FieldText(*tNMkAdr, "KATEGORIER"), FieldText(*tNMkAdr, "INSPSTED"));
}

QString TdmEdtOrdre::UserTabIdOf(const QString& userCode)
{
    if (userCode.trimmed().isEmpty() || !tKoder->active())
        return {};
    // SaksbehKey builds the T+KODE key of a user code, which is the same key the look-ahead seeks.
    if (!tKoder->findKey(TdmLookup::SaksbehKey(userCode.trimmed()), true))
        return {};
    return FieldText(*tKoder, "TABID");
}

QString TdmEdtOrdre::CodeOfUserTabId(const QString& tabid, const char* field)
{
    if (tabid.trimmed().isEmpty() || !tKodeTabId->active() || !tKodeTabId->findKey(RightPos(tabid, 7), true))
        return {};
    return FieldText(*tKodeTabId, field).trimmed();
}

QString TdmEdtOrdre::PostPlace(const QString& postnr)
{
    // Postcodes are keyed padded to four characters, and an empty postcode returns without a seek.
    if (postnr.isEmpty() || !tNmk52->active() || !tNmk52->findKey(PadRight(postnr, 4), true))
        return {};
    return FieldText(*tNmk52, "POSTSTED").trimmed();
}

void TdmEdtOrdre::SeekAddresseesAhead(const TRowSeeksAhead::TKeys& found)
{
    // Only the server's tables are sought ahead; the answers are read back
    // from what was just asked, without round trips of their own.
    const auto ahead = [](const TableDataSet* t) { return t->active() && !t->cursor(); };
    TRowSeeksAhead::TKeys addressees;
    // The addressee keys already sought pass through as they are. For inspections and imports,
    // their first-round answers are read here to get the VIRID of their addressees.
    for (const auto& [table, key] : found) {
        if (table == tNMkAdr) addressees.emplace_back(table, key);
        if ((table == tNMkMht || table == tNMkImp) && ahead(table) && table->findKey(key, true))
            addressees.emplace_back(tNMkAdr, RightPos(FieldText(*table, "VIRID"), 7));
    }
    TRowSeeksAhead::Seek(addressees);
    // The third round runs only when the addressees themselves were sought ahead, because
    // otherwise the seeks below would each be a round trip.
    if (!ahead(tNMkAdr)) return;
    TRowSeeksAhead::TKeys details;
    for (const auto& [table, key] : addressees) {
        if (key.toString().trimmed().isEmpty() || !tNMkAdr->findKey(key, true)) continue;
        // The postcode is padded to four as PostPlace seeks it, and the officer key is built as
        // UserTabIdOf builds it, so the later seeks meet the answers already fetched.
        details.emplace_back(tNmk52, PadRight(FieldText(*tNMkAdr, "POSTNR").trimmed(), 4));
        const QString officer = FieldText(*tNMkAdr, "SAKSBEH").trimmed();
        if (!officer.isEmpty()) details.emplace_back(tKoder, TdmLookup::SaksbehKey(officer));
    }
    TRowSeeksAhead::Seek(details);
}

// ---------------------------------------------------------------- texts

// Each row's texts are its own: the order list shows many orders at once.
void TdmEdtOrdre::tNMkordreCalcFields(DataSet& order)
{
    // The order number is built from TYPE and ORDREID, and the officer code comes from SAKSBEH's
    // record id.
    Set(order, "OrdreCalc", OrderNumberText(FieldText(order, "TYPE"), FieldText(order, "ORDREID")));
    Set(order, "SbKode", CodeOfUserTabId(FieldText(order, "SAKSBEH"), "KODE"));
    // AddresseeOf runs per row and never touches addressee_, so computing a list row does not
    // change the current order's addressee.
    const TOrderAddressee a = AddresseeOf(order);
    Set(order, "CurrVirAdr", a.Name);
    Set(order, "OrdreTilordning", OrderAssignmentText(FieldText(order, "TYPE"), a));
}

// ---------------------------------------------------------------- the order sheet

QString TdmEdtOrdre::MakeOrderSheet(int kind)
{
    // Unlike ReadOrderAddressee, this refuses an empty table even while a new order is being
    // entered.
    if (!tNMkordre->active() || tNMkordre->isEmpty())
        throw TZvError(QStringLiteral("Ingen ordre er valgt."));
    // A TZvError from reading the addressee leaves this method unchanged.
    ReadOrderAddressee();
    const DataSet& order = *tNMkordre;
    TOrderSheet sheet;
    // The customer: the one the kind's setting names, else the office.
    QString customer;
    // Without dmLookup, the sheet has no customer lines and an empty customer code.
    if (dmLookup) {
        const QString setting = OrderSheetCustomerSetting(kind, FieldText(order, "OPPDRAG"));
        if (!setting.isEmpty())
            customer = dmLookup->CodeText(QStringLiteral("*"), setting).trimmed();
        if (customer.isEmpty())
            dmLookup->GetKontor(customer);
        customer = customer.trimmed();
        QString name;
        dmLookup->AdrLabelName(customer, name);
        // The label name comes as lines joined by CR LF, and each becomes a customer line.
        sheet.CustomerLines << name.split(QStringLiteral("\r\n"));
        // The street and postcode lines are added only when the customer is found as an addressee.
        if (dmLookup->FindAdr(customer, false)) {
            const TableDataSet& adr = dmLookup->AdrTable(false);
            const QString postnr = FieldText(adr, "POSTNR").trimmed();
            QString place;
            dmLookup->GetPoststed(postnr, place);
            sheet.CustomerLines << FieldText(adr, "ADR2").trimmed() << postnr + QLatin1Char(' ') + place;
        }
    }
    sheet.CustomerCode = customer;
    sheet.SupplierCode = addressee_.Rekv.trimmed();
    sheet.SupplierLines << addressee_.Name << addressee_.Address.split(QLatin1Char('\n'));
    sheet.OrderNumber = OrderNumberText(FieldText(order, "TYPE"), FieldText(order, "ORDREID"));
    sheet.Printed = zv::sys::Clock::current().today();
    // The case officer the order names, else the addressee's.
    QString officer = FieldText(order, "SAKSBEH");
    if (officer.trimmed().isEmpty())
        officer = addressee_.CaseOfficer;
    // The record id becomes the officer's TEKST, and an id that does not resolve leaves the line
    // empty.
    sheet.CaseOfficer = CodeOfUserTabId(officer, "TEKST");
    sheet.Marking = FieldText(order, "MERKET").trimmed();
    sheet.Remarks = order.field(QStringLiteral("MERKNAD")).asString();
    sheet.SampleCategory = DecodePair(FieldText(order, "PRVTYPE").trimmed(), SampleConcernValues());

    // The office's page is a file of the data folder as this station sees it
    // (in server mode too: the server serves tables only).
    const QString templateFolder = StationFileFolder(GetDataPath());
    const QString found = zv::sys::Folders::findFile(templateFolder, QStringLiteral("ordre.htm"));
    QFile in(found);
    // The error text names the full path of the page that was sought, followed by the station's
    // note about that file.
    if (found.isEmpty() || !in.open(QIODevice::ReadOnly))
        throw TZvError(QStringLiteral("Finner ikke ") + QDir(templateFolder).filePath(QStringLiteral("ordre.htm"))
                       + StationFileText(QStringLiteral("ordre.htm")));
    const QString page = FillOrderSheet(DecodeTextFile(in.readAll()), sheet);
    QString folder = LocalPath;
    // Trailing separators are stripped from LocalPath before the file name is joined, so
    // "C:\work\" becomes "C:\work".
    while (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    const QString out = QDir(folder).filePath(QStringLiteral("tempor.htm"));
    // QSaveFile replaces tempor.htm only on commit, so a failed write leaves the earlier file in
    // place.
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly) || file.write(page.toUtf8()) < 0 || !file.commit())
        throw TZvError(QStringLiteral("Kan ikke skrive ") + out);
    return out;
}
