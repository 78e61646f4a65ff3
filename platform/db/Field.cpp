/*
 * Gives a Field typed access to the value its dataset holds. value and setValue go through the
 * owning dataset; the as-getters read the value and coerce it to one type, format and displayText
 * render it for the screen with a comma decimal and Ja/Nei, and convert turns an incoming value
 * into the field's own type, throwing DataError on text that does not parse and ValueError on
 * too-long data text. The free helpers read numbers with either separator, dates in several
 * layouts and boolean words.
 */
#include "Field.h"

#include "DataSet.h"

#include "sys/Clock.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace zv::db {

namespace {

// Used for every date rendered as text in this file: asString, format and convert.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

QString typeWord(FieldType t)
{
    switch (t) {
    case FieldType::Integer:
    case FieldType::Float: return QStringLiteral("et gyldig tall");
    case FieldType::Date: return QStringLiteral("en gyldig dato");
    case FieldType::Boolean: return QStringLiteral("en gyldig ja/nei-verdi");
    default: return QStringLiteral("en gyldig verdi");
    }
}

// Thrown as a Type DataError naming the rejected value, the expected kind of value and the field's
// label.
[[noreturn]] void badValue(const Field& f, const QVariant& v)
{
    throw DataError(xb::Error::Kind::Type,
                    QStringLiteral("'%1' er ikke %2 for feltet %3")
                        .arg(v.toString(), typeWord(f.type()), f.displayLabel()));
}

// Two-digit years fall in the hundred years that end ten years after today.
int expandYear(int yy)
{
    // With thisYear 2025, last is 2035 and the base 2000: yy 35 gives 2035, yy 36 gives 2036,
    // which is past last, so 1936.
    const int thisYear = sys::Clock::current().today().year();
    const int last = thisYear + 10;
    int y = (last / 100) * 100 + yy;
    if (y > last) y -= 100;
    return y;
}

} // namespace

QString formatNumber(double v, int decimals)
{
    // With no decimals, up to 15 significant digits, falling back to fixed with none if that came
    // out in exponent form. The point becomes a comma: 1234.5 with 2 decimals gives "1234,50".
    QString s = decimals > 0 ? QString::number(v, 'f', decimals) : QString::number(v, 'g', 15);
    if (s.contains(QLatin1Char('e'))) s = QString::number(v, 'f', decimals);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

bool parseNumber(const QString& text, double& out)
{
    // Spaces go anywhere and a comma counts as the point, so " 1 234,5 " reads as 1234.5; empty or
    // unparsable text leaves out untouched and gives false.
    QString s = text.trimmed();
    s.remove(QLatin1Char(' '));
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    if (s.isEmpty()) return false;
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (ok) out = v;
    return ok;
}

QDate parseDate(const QString& text)
{
    const QString s = text.trimmed();
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})[./-](\\d{1,2})[./-](\\d{2}|\\d{4})$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression digits(QStringLiteral("^\\d{6}$|^\\d{8}$"));
    if (auto m = iso.match(s); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Day-first forms accept '.', '/' or '-' between parts; an impossible day or month gives an
    // invalid QDate, not an exception.
    if (auto m = dotted.match(s); m.hasMatch()) {
        int y = m.captured(3).toInt();
        if (m.captured(3).size() == 2) y = expandYear(y);
        return QDate(y, m.captured(2).toInt(), m.captured(1).toInt());
    }
    if (digits.match(s).hasMatch()) {
        // "31121999" fails as yyyyMMdd (month 19) and reads as 31 December 1999. The 1800 floor
        // sends leads like "12011225" to ddMMyyyy. Six digits are ddMMyy with an expanded year.
        if (s.size() == 8) {
            // yyyyMMdd (as DTOS writes it) when it reads as a date, else ddMMyyyy.
            const QDate ymd(s.left(4).toInt(), s.mid(4, 2).toInt(), s.mid(6, 2).toInt());
            if (ymd.isValid() && ymd.year() >= 1800) return ymd;
            return QDate(s.mid(4).toInt(), s.mid(2, 2).toInt(), s.left(2).toInt());
        }
        return QDate(expandYear(s.mid(4, 2).toInt()), s.mid(2, 2).toInt(), s.left(2).toInt());
    }
    return QDate();
}

bool parseBoolean(const QString& text)
{
    const QString s = text.trimmed().toUpper();
    // Any other text, empty included, is false.
    return s == QLatin1String("J") || s == QLatin1String("T") || s == QLatin1String("Y")
        || s == QLatin1String("1") || s == QLatin1String("JA") || s == QLatin1String("TRUE")
        || s == QLatin1String(".T.");
}

int Field::displayWidth() const
{
    // An explicit width wins; otherwise a fixed width per type, or the size, or 10 when the size
    // is not positive.
    if (displayWidth_ > 0) return displayWidth_;
    switch (type_) {
    case FieldType::Date: return 10;
    case FieldType::Boolean: return 3;
    case FieldType::Memo: return 30;
    default: return size_ > 0 ? size_ : 10;
    }
}

QVariant Field::value() const { return dataSet_->valueOf(*this); }

void Field::setValue(const QVariant& v) { dataSet_->setValueOf(*this, v); }

bool Field::isNull() const
{
    const QVariant v = value();
    // Invalid dates and empty text count as null; numbers and booleans are null only when the
    // variant itself is.
    if (v.isNull() || !v.isValid()) return true;
    if (type_ == FieldType::Date) return !v.toDate().isValid();
    if (type_ == FieldType::String || type_ == FieldType::Memo) return v.toString().isEmpty();
    return false;
}

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull()) return QString();
    switch (type_) {
    // Float uses zero requested decimals (up to 15 significant digits, comma) rather than the
    // field's decimals, and booleans give T/F where format gives Ja/Nei.
    case FieldType::Float: return formatNumber(v.toDouble(), 0);
    case FieldType::Integer: return QString::number(v.toLongLong());
    case FieldType::Date: return v.toDate().isValid() ? v.toDate().toString(kDateFormat) : QString();
    case FieldType::Boolean: return v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    default: return v.toString();
    }
}

qlonglong Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull()) return 0;
    // Floats round to nearest; text goes through parseNumber and gives 0 when that fails.
    if (type_ == FieldType::Float) return qRound64(v.toDouble());
    if (type_ == FieldType::String || type_ == FieldType::Memo) {
        double d = 0;
        return parseNumber(v.toString(), d) ? qRound64(d) : 0;
    }
    if (type_ == FieldType::Boolean) return v.toBool() ? 1 : 0;
    return v.toLongLong();
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.isNull()) return 0;
    if (type_ == FieldType::String || type_ == FieldType::Memo) {
        double d = 0;
        return parseNumber(v.toString(), d) ? d : 0;
    }
    if (type_ == FieldType::Boolean) return v.toBool() ? 1 : 0;
    return v.toDouble();
}

QDate Field::asDate() const
{
    const QVariant v = value();
    // Only String fields read dates from text; Memo and numeric fields give an invalid date.
    if (type_ == FieldType::Date) return v.toDate();
    if (type_ == FieldType::String) return parseDate(v.toString());
    return QDate();
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (v.isNull()) return false;
    if (type_ == FieldType::Boolean) return v.toBool();
    if (isNumeric()) return v.toDouble() != 0;
    return parseBoolean(v.toString());
}

QString Field::displayText() const
{
    // An installed getText_ handler replaces the formatting entirely.
    if (getText_) return getText_(*this);
    return format(value());
}

QString Field::format(const QVariant& v) const
{
    if (v.isNull() || !v.isValid()) return QString();
    switch (type_) {
    case FieldType::Float: return formatNumber(v.toDouble(), decimals_);
    case FieldType::Integer: return QString::number(v.toLongLong());
    case FieldType::Date: return v.toDate().isValid() ? v.toDate().toString(kDateFormat) : QString();
    case FieldType::Boolean: return v.toBool() ? QStringLiteral("Ja") : QStringLiteral("Nei");
    default: return v.toString();
    }
}

QVariant Field::convert(const QVariant& v) const
{
    // Null or invalid input clears the field whatever its type.
    if (v.isNull() || !v.isValid()) return QVariant();
    const int t = v.typeId();
    const bool isText = t == QMetaType::QString || t == QMetaType::QByteArray;
    switch (type_) {
    case FieldType::String:
    case FieldType::Memo: {
        QString s;
        if (t == QMetaType::QDate) s = v.toDate().isValid() ? v.toDate().toString(kDateFormat) : QString();
        else if (t == QMetaType::Double) s = formatNumber(v.toDouble(), decimals_);
        else if (t == QMetaType::Bool) s = v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
        else s = v.toString();
        // Over-long text in a Data-kind field throws ValueError and stores nothing; other kinds
        // are cut to size. Memo has no length check here.
        if (type_ == FieldType::String && size_ > 0 && s.size() > size_) {
            if (kind_ == FieldKind::Data) refuseTooLong(s, size_);
            s.truncate(size_);
        }
        return s;
    }
    case FieldType::Integer:
    case FieldType::Float: {
        double d = 0;
        // Blank text clears a numeric field instead of failing; Integer rounds, so "2,5" stores 3.
        if (isText) {
            if (v.toString().trimmed().isEmpty()) return QVariant();
            if (!parseNumber(v.toString(), d)) badValue(*this, v);
        } else if (t == QMetaType::Bool) {
            d = v.toBool() ? 1 : 0;
        } else {
            bool ok = false;
            d = v.toDouble(&ok);
            if (!ok) badValue(*this, v);
        }
        if (type_ == FieldType::Integer) return QVariant(qlonglong(qRound64(d)));
        return QVariant(d);
    }
    case FieldType::Date: {
        // An invalid QDate becomes null and a QDateTime keeps only its date; any other non-text
        // type is refused.
        if (t == QMetaType::QDate) return v.toDate().isValid() ? v : QVariant();
        if (t == QMetaType::QDateTime) return v.toDateTime().date();
        if (isText) {
            if (v.toString().trimmed().isEmpty()) return QVariant();
            const QDate d = parseDate(v.toString());
            if (!d.isValid()) badValue(*this, v);
            return d;
        }
        badValue(*this, v);
    }
    case FieldType::Boolean:
        if (t == QMetaType::Bool) return v;
        // Unknown words give false rather than an error; other types compare as numbers against
        // zero.
        if (isText) return parseBoolean(v.toString());
        return v.toDouble() != 0;
    }
    return v;
}

QString Field::fitted(const QString& text) const
{
    // Cuts without an error, unlike convert, and only String fields with a positive size.
    if (type_ != FieldType::String || size_ <= 0 || text.size() <= size_) return text;
    return text.left(size_);
}

void Field::refuseTooLong(const QString& text, int width) const
{
    // The message gives the value, the field's label, its room and the value's length.
    throw ValueError(QStringLiteral("\"%1\" er for langt for feltet %2: det har plass til %3 tegn, "
                                    "men verdien har %4. Skriv en kortere verdi.")
                         .arg(text, displayLabel())
                         .arg(width)
                         .arg(text.size()));
}

} // namespace zv::db
