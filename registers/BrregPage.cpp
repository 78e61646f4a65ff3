/*
 * Builds the business register's page addresses and turns a fetched details page into field
 * values. A caller converts the HTML with BrregPageLines, cuts out the enterprise block with
 * ReduceBrregLines and reads it with ReadBrregValues. AppendRemark can then record extra facts in
 * MERKNAD. The register's base address comes from the settings, with the default as fallback.
 */
#include "BrregPage.h"

#include "sys/Registry.h"

#include <QTextDocument>
#include <QUrl>
#include <QUrlQuery>

QString DefaultBrregAddress()
{
    return QStringLiteral("https://w2.brreg.no");
}

QString BrregAddress()
{
    const QString address = zv::sys::Registry::application()
                                .readString(QStringLiteral("Brreg"), QStringLiteral("Adresse"), DefaultBrregAddress())
                                .trimmed();
    // A setting made only of blanks also falls back to the default.
    return address.isEmpty() ? DefaultBrregAddress() : address;
}

namespace {

QString PageUrl(const QString& base, const char* path, const QUrlQuery& query)
{
    QUrl url(base.trimmed());
    QString root = url.path();
    while (root.endsWith(QLatin1Char('/'))) root.chop(1);
    url.setPath(root + QLatin1String(path));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

QString Encoded(const QString& value)
{
    // Values are trimmed and percent-encoded before they enter the query.
    return QString::fromLatin1(QUrl::toPercentEncoding(value.trimmed()));
}

} // namespace

QString BrregDetailsUrl(const QString& base, const QString& orgnr)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("orgnr"), Encoded(orgnr));
    return PageUrl(base, "/enhet/sok/detalj.jsp", query);
}

QString BrregSearchUrl(const QString& base, const QString& navn, const QString& kommunenr)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("navn"), Encoded(navn));
    query.addQueryItem(QStringLiteral("orgform"), QStringLiteral("0"));
    query.addQueryItem(QStringLiteral("fylke"), QStringLiteral("0"));
    query.addQueryItem(QStringLiteral("kommune"), Encoded(kommunenr));
    return PageUrl(base, "/enhet/sok/treffliste.jsp", query);
}

bool IsBrregDetailsUrl(const QString& base, const QString& url)
{
    const QString details = PageUrl(base, "/enhet/sok/detalj.jsp", {});
    // The prefix is built through the same PageUrl as BrregDetailsUrl, so the test follows any
    // base path or slash form the settings give.
    return url.startsWith(details + QStringLiteral("?orgnr="));
}

QStringList ReduceBrregLines(const QStringList& lines)
{
    int end = -1;
    for (int i = lines.size() - 1; i >= 0; --i)
        if (lines.at(i).contains(QStringLiteral("Også registrert"))) {
            end = i;
            break;
        }
    // Without the closing label nothing is returned, even when an organisation number is present.
    if (end < 0) return {};
    int start = 0;
    // The search runs backward from the closing line, so the nearest label before it starts the
    // block. When no label is found, the block starts at the first line.
    for (int i = end - 1; i >= 0; --i)
        if (lines.at(i).contains(QLatin1String("Organisasjonsnummer"))) {
            start = i;
            break;
        }
    // mid leaves out the closing line itself.
    return lines.mid(start, end - start);
}

TBrregValues ReadBrregValues(const QStringList& lines)
{
    TBrregValues v;
    const auto after = [](const QString& line) {
        const int colon = line.indexOf(QLatin1Char(':'));
        return colon < 0 ? QString() : line.mid(colon + 1).trimmed();
    };
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        // Each label is tested on every line, and a later match overwrites an earlier one.
        if (line.contains(QLatin1String("Organisasjonsnummer"))) {
            v.Orgnr = after(line);
            v.foundOrgnr = true;
        }
        if (line.contains(QLatin1String("Navn/foretaksnavn"))) v.Navn = after(line);
        if (line.contains(QLatin1String("Forretningsadresse"))) {
            v.Adresse = after(line);
            // The postcode line is taken whole and trimmed, without looking for a colon.
            if (i + 1 < lines.size()) v.Postnr = lines.at(i + 1).trimmed();
        }
        if (line.contains(QLatin1String("Telefon"))) v.Telefon = after(line);
        if (line.contains(QLatin1String("Mobil"))) v.Mobil = after(line);
        if (line.contains(QLatin1String("Telefaks"))) v.Telefaks = after(line);
        if (line.contains(QLatin1String("E-postadresse"))) v.Epost = after(line);
        if (line.contains(QLatin1String("Internettadresse"))) v.Internett = after(line);
        if (line.contains(QLatin1String("Daglig leder"))) v.DagligLeder = after(line);
        if (line.contains(QStringLiteral("Næringskode(r)"))) v.Merknader << QStringLiteral("Næringskode(r) ") + line;
        if (line.contains(QLatin1String("Sektorkode"))) v.Merknader << QStringLiteral("Sektorkode ") + line;
    }
    return v;
}

QStringList BrregPageLines(const QString& html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText().split(QLatin1Char('\n'));
}

QString AppendRemark(const QString& merknad, const QString& label, const QString& value)
{
    const QString line = QStringLiteral("* ") + label + QLatin1Char('=') + value;
    if (merknad.trimmed().isEmpty()) return line;
    // Lines are joined with a carriage return. An empty MERKNAD gives the new line alone, and
    // existing text loses its outer blanks.
    return merknad.trimmed() + QLatin1Char('\r') + line;
}
