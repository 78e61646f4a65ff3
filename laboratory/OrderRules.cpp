/*
 * Builds the texts and codes of an order: its number with a check digit, the customer codes its
 * categories give, the line naming what it is assigned to, and the customer setting of its sheet.
 */
#include "OrderRules.h"

#include "SampleKind.h"

#include "core/uGlobals.h"

namespace {

bool CategorySet(const QString& kategorier, int position)
{
    // Positions count from 1, and positions past the end count as unset; "J" or "1" sets a
    // position. In "NJ1", positions 2 and 3 are set and 1 and 4 are not.
    if (position < 1 || position > kategorier.size())
        return false;
    const QChar c = kategorier.at(position - 1);
    return c == QLatin1Char('J') || c == QLatin1Char('1');
}

QString NameAndAddress(const QString& title, const TOrderAddressee& a)
{
    return title + a.Name + QLatin1Char('\n') + a.Address;
}

} // namespace

QString OrderNumberText(const QString& type, const QString& ordreid)
{
    const QString id = ordreid.trimmed();
    if (id.isEmpty())
        return {};
    const QString text = type + id;
    bool ok = !text.isEmpty();
    // Only ASCII digits pass. After that, the only failure left is a number too large for
    // toULongLong, which also gives the error text.
    for (const QChar c : text)
        ok = ok && c.isDigit() && c.unicode() < 128;
    const qulonglong number = ok ? text.toULongLong(&ok) : 0;
    if (!ok)
        return QLatin1Char('\'') + text + QStringLiteral("' er ikke et gyldig heltall");
    // Type "1" and id "234" give "1234" followed by its Mod10CheckDigit.
    return text + QString::number(Mod10CheckDigit(number));
}

QStringList OrderCustomerCodes(const QString& kategorier, const QString& inspsted)
{
    // Code "1" is always first. For example, "JNJJ" gives 1, 2, 4, 3 in that order.
    QStringList codes{QStringLiteral("1")};
    static const QString kInspectionPlaces = QStringLiteral("JMTV");
    const QString place = inspsted.trimmed();
    if (CategorySet(kategorier, 1) || (place.size() == 1 && kInspectionPlaces.contains(place)))
        codes << QStringLiteral("2");
    if (CategorySet(kategorier, 3))
        codes << QStringLiteral("4");
    if (CategorySet(kategorier, 4))
        codes << QStringLiteral("3");
    return codes;
}

QString OrderAssignmentText(const QString& type, const TOrderAddressee& a)
{
    const QString t = type.trimmed();
    if (t == QLatin1String("1"))
        return NameAndAddress(QStringLiteral("Adressat: "), a);
    if (t == QLatin1String("2"))
        return QStringLiteral("Tilsyn: ");
    if (t == QLatin1String("3"))
        return QStringLiteral("MHV-tilsyn: ") + a.Inspection;
    if (t == QLatin1String("4"))
        return QStringLiteral("Import-tilsyn: ") + a.Import;
    if (t == QLatin1String("5"))
        return NameAndAddress(QStringLiteral("Kjøttkontroll: "), a);
    return {};
}

QString OrderSheetCustomerSetting(int kind, const QString& oppdrag)
{
    const QString customer = oppdrag.trimmed();
    if (!customer.isEmpty()) {
        // Oppdrag 2, 3 and 4 pick those kinds, and any other code picks all kinds; a blank one
        // leaves the caller's kind.
        const int of = customer == QLatin1String("2")   ? skTilsyn
                       : customer == QLatin1String("3") ? skMhv
                       : customer == QLatin1String("4") ? skImport
                                                        : skAll;
        return CustomerSettingOfKind(of);
    }
    return CustomerSettingOfKind(kind);
}
