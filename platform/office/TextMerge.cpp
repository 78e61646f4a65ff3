/*
 * Builds one merged text from a template and a table of rows, and reads or writes that table.
 * mergeRows takes the template's body content out as a pattern, then for each row clones it into a
 * holder element, fills its merge fields and appends it to the body; every copy after the first
 * starts a new page through an automatic style from pageStyleFor. When master pages hold fields,
 * each later copy gets its own filled clone of the first master page. Merge data comes from an
 * HTML table or from the first table of a text document written by writeMergeTableDocument; in
 * both the first row gives the column names.
 */
#include "TextMerge.h"

#include "DocumentNames.h"
#include "OfficeError.h"
#include "Windows1252.h"

#include <QFile>

namespace zv::office {

// Both sides are trimmed and compared without case, so field " a " finds column "A"; with
// duplicate columns the first wins; -1 when none matches.
int MergeData::columnIndex(const QString& name) const
{
    const QString wanted = name.trimmed();
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// ---------------------------------------------------------------- merge

namespace {

bool hasMergeFields(XmlNode& root)
{
    bool found = false;
    root.walk([&](XmlNode& n) {
        // found stays true once set, and the callback then returns false, so the walk goes no
        // deeper.
        found = found || n.is("text:database-display");
        return !found;
    });
    return found;
}

XmlNode* masterPage(XmlNode* masters, const QString& name)
{
    for (int i = 0; masters && i < masters->childCount(); ++i)
        if (masters->child(i)->attribute(QStringLiteral("style:name")) == name)
            return masters->child(i);
    return nullptr;
}

void dropIds(XmlNode& root)
{
    // The first copy keeps its xml:id values, so later copies lose theirs to keep each id unique
    // in the document.
    root.walk([](XmlNode& n) {
        n.removeAttribute(QStringLiteral("xml:id"));
        return true;
    });
}

// Where one merged copy begins: a new page in the copy's page style.
void startPage(TextDocument& doc, XmlNode& holder, const QString& master, std::map<QString, QString>& made)
{
    // An empty copy has no block to start a page with.
    if (holder.childCount() == 0)
        return;
    XmlNode& first = *holder.child(0);
    // A leading paragraph carries the page start itself; a leading table gets an empty paragraph
    // before it in a Standard-based style, as the table's style is not changed here.
    if (isParagraph(first)) {
        const QString style = first.attribute(QStringLiteral("text:style-name"));
        first.setAttribute(QStringLiteral("text:style-name"),
                           doc.pageStyleFor(QStringLiteral("paragraph"), style, master, made));
        return;
    }
    std::unique_ptr<XmlNode> p = XmlNode::element(QStringLiteral("text:p"));
    p->setAttribute(QStringLiteral("text:style-name"),
                    doc.pageStyleFor(QStringLiteral("paragraph"), QStringLiteral("Standard"), master, made));
    holder.insert(0, std::move(p));
}

void addMissing(QStringList& all, const QStringList& more)
{
    // Adds names not present yet, ignoring case, in order of first appearance.
    for (const QString& name : more)
        if (!all.contains(name, Qt::CaseInsensitive))
            all << name;
}

} // namespace

MergeResult mergeRows(const TextDocument& main, const MergeData& data)
{
    if (data.rows.isEmpty())
        throw OfficeError(QStringLiteral("Det er ingen data å flette."));
    // result.document is a deep copy of main, so the template itself is never changed.
    MergeResult result{main, {}};
    TextDocument& doc = result.document;
    // Read before the body is emptied, since firstMasterPage looks at the body's first block.
    const QString firstMaster = doc.firstMasterPage();
    XmlNode* masters = doc.styles().firstChild("office:master-styles");
    // Only when master pages hold fields does each copy need a master page of its own; otherwise
    // every copy restarts firstMaster.
    const bool pageFields = masters && hasMergeFields(*masters);

    XmlNode& body = doc.body();
    std::vector<std::unique_ptr<XmlNode>> pattern;
    // Walking backwards while inserting at the front keeps the blocks' order; declarations stay in
    // the body so they appear once, ahead of all copies.
    for (int i = body.childCount() - 1; i >= 0; --i)
        if (!isBodyDeclaration(*body.child(i)))
            pattern.insert(pattern.begin(), body.take(body.child(i)));
    // Cloned before any filling, so each later copy fills a fresh set of fields; null when
    // firstMaster is not among the master pages.
    const std::unique_ptr<XmlNode> pageTemplate =
        pageFields && masterPage(masters, firstMaster) ? masterPage(masters, firstMaster)->clone() : nullptr;

    UniqueNames names(doc.content());
    std::map<QString, QString> made;
    for (int k = 0; k < data.rows.size(); ++k) {
        const QStringList& row = data.rows.at(k);
        // A column unknown to the data gives no value and is reported missing; a known column past
        // the end of a short row gives an empty string and is not reported.
        const TextDocument::FieldValues valueOf = [&](const QString& name) -> std::optional<QString> {
            const int column = data.columnIndex(name);
            if (column < 0)
                return std::nullopt;
            return column < row.size() ? row.at(column) : QString();
        };
        // A temporary parent, so fillFieldsIn, names.apply and startPage work on this copy alone
        // before its blocks move into the body.
        std::unique_ptr<XmlNode> holder = XmlNode::element(QStringLiteral("holder"));
        for (const auto& block : pattern)
            holder->append(block->clone());
        addMissing(result.missingFields, TextDocument::fillFieldsIn(*holder, valueOf));
        names.apply(*holder);
        if (k > 0) {
            dropIds(*holder);
            QString master = firstMaster;
            if (pageTemplate) {
                std::unique_ptr<XmlNode> page = pageTemplate->clone();
                // Named after the row: firstMaster Standard and the third row (k = 2) give
                // Standard_3; the display-name copied from the first master page is removed.
                master = QStringLiteral("%1_%2").arg(firstMaster).arg(k + 1);
                page->setAttribute(QStringLiteral("style:name"), master);
                page->removeAttribute(QStringLiteral("style:display-name"));
                TextDocument::fillFieldsIn(*page, valueOf);
                masters->append(std::move(page));
            }
            startPage(doc, *holder, master, made);
        }
        // takeChildren empties the holder; its blocks go to the end of the body in order.
        for (auto& block : holder->takeChildren())
            body.append(std::move(block));
    }
    // The original master pages, used by the first copy, are filled last with the first row; the
    // per-row clones were filled already and have no fields left.
    if (pageFields) {
        const QStringList& first = data.rows.first();
        addMissing(result.missingFields, TextDocument::fillFieldsIn(*masters, [&](const QString& name) {
            const int column = data.columnIndex(name);
            return column < 0 ? std::nullopt
                              : std::optional<QString>(column < first.size() ? first.at(column) : QString());
        }));
    }
    return result;
}

// ---------------------------------------------------------------- HTML data file

namespace {

QString decodeEntities(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&')) {
            out += text.at(i);
            continue;
        }
        // An entity must end in ';' within ten characters of the '&'; otherwise the '&' is kept as
        // text.
        const qsizetype end = text.indexOf(QLatin1Char(';'), i);
        if (end < 0 || end - i > 10) {
            out += text.at(i);
            continue;
        }
        const QString name = text.mid(i + 1, end - i - 1);
        QString value;
        if (name == QLatin1String("amp"))
            value = QStringLiteral("&");
        else if (name == QLatin1String("lt"))
            value = QStringLiteral("<");
        else if (name == QLatin1String("gt"))
            value = QStringLiteral(">");
        else if (name == QLatin1String("quot"))
            value = QStringLiteral("\"");
        else if (name == QLatin1String("apos"))
            value = QStringLiteral("'");
        else if (name == QLatin1String("nbsp"))
            value = QString(QChar(0xA0));
        else if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                                           : name.mid(1).toUInt(&ok);
            // Only code points from 1 to 0x10FFFF are decoded; zero, larger numbers and unreadable
            // digits are left as written.
            if (ok && code > 0 && code <= 0x10FFFF) {
                const char32_t c = code;
                value = QString::fromUcs4(&c, 1);
            }
        }
        // An unknown name or bad number keeps the '&' and scanning goes on after it, so "&foo;"
        // stays as written.
        if (value.isEmpty()) {
            out += text.at(i);
            continue;
        }
        out += value;
        // Jumping to the ';' decodes each entity once: "&amp;lt;" gives "&lt;", not "<".
        i = end;
    }
    return out;
}

} // namespace

MergeData readHtmlMergeTable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw OfficeError(QStringLiteral("Kan ikke lese flettedata fra %1.").arg(path));
    // The whole file is decoded through fromWindows1252 first; only the part from the first
    // "<table" (in any case) on is scanned.
    const QString html = fromWindows1252(file.readAll());
    const qsizetype table = html.indexOf(QLatin1String("<table"), 0, Qt::CaseInsensitive);
    if (table < 0)
        throw OfficeError(QStringLiteral("%1 inneholder ingen tabell med flettedata.").arg(path));
    QVector<QStringList> rows;
    QString cell;
    bool inCell = false;
    for (qsizetype i = table; i < html.size();) {
        if (html.at(i) != QLatin1Char('<')) {
            const qsizetype next = html.indexOf(QLatin1Char('<'), i);
            const qsizetype end = next < 0 ? html.size() : next;
            // Text outside cells is skipped, and raw line breaks inside cells are dropped: only
            // <br> makes a line break in a value.
            if (inCell)
                cell += html.mid(i, end - i).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
            i = end;
            continue;
        }
        const qsizetype close = html.indexOf(QLatin1Char('>'), i);
        // An unclosed '<' ends the scan.
        if (close < 0)
            break;
        const QString tag = html.mid(i + 1, close - i - 1).trimmed().toLower();
        qsizetype nameEnd = 0;
        // The tag name is the leading run of letters, digits and '/' after trimming and lowering:
        // "<TD class=x>" gives "td", while "<thead>" gives "thead" and is ignored.
        while (nameEnd < tag.size() && (tag.at(nameEnd).isLetterOrNumber() || tag.at(nameEnd) == QLatin1Char('/')))
            ++nameEnd;
        QString tagName = tag.left(nameEnd);
        if (tagName.endsWith(QLatin1Char('/')) && tagName.size() > 1)
            tagName.chop(1);   // "<br/>"
        // The first closing table tag ends the scan, even one that closes a nested table.
        if (tagName == QLatin1String("/table"))
            break;
        if (tagName == QLatin1String("tr")) {
            rows.append(QStringList());
        } else if (tagName == QLatin1String("td") || tagName == QLatin1String("th")) {
            inCell = true;
            cell.clear();
        } else if ((tagName == QLatin1String("/td") || tagName == QLatin1String("/th")) && inCell) {
            inCell = false;
            // A cell before any <tr> starts a row of its own.
            if (rows.isEmpty())
                rows.append(QStringList());
            // Entities are decoded after the tags are stripped, so "&lt;b&gt;" in a cell becomes
            // the text "<b>".
            rows.last() << decodeEntities(cell);
        } else if (tagName == QLatin1String("br") && inCell) {
            cell += QLatin1Char('\n');
        }
        i = close + 1;
    }
    // Rows without cells, such as an empty <tr>, are dropped; the first remaining row names the
    // columns, and a header without data rows still passes here.
    rows.removeIf([](const QStringList& r) { return r.isEmpty(); });
    if (rows.isEmpty())
        throw OfficeError(QStringLiteral("%1 inneholder ingen tabell med flettedata.").arg(path));
    MergeData data;
    data.columns = rows.takeFirst();
    data.rows = rows;
    return data;
}

// ---------------------------------------------------------------- data document

void writeMergeTableDocument(const MergeData& data, const QString& path)
{
    TextDocument doc = TextDocument::blank();
    XmlNode& body = doc.body();
    // Removes the blank's empty paragraph, so the body holds only its declarations and the table.
    for (int i = body.childCount() - 1; i >= 0; --i)
        if (!isBodyDeclaration(*body.child(i)))
            body.take(body.child(i));
    XmlNode* table = body.append(XmlNode::element(QStringLiteral("table:table")));
    table->setAttribute(QStringLiteral("table:name"), QStringLiteral("Flettedata"));
    XmlNode* columns = table->append(XmlNode::element(QStringLiteral("table:table-column")));
    // At least one column, so data without columns still gives a table with one.
    columns->setAttribute(QStringLiteral("table:number-columns-repeated"), QString::number(qMax(1, int(data.columns.size()))));
    auto addRow = [&](const QStringList& values) {
        XmlNode* row = table->append(XmlNode::element(QStringLiteral("table:table-row")));
        // Every row gets exactly as many cells as there are columns: short rows are padded with
        // empty cells, and values past the last column are dropped.
        for (int c = 0; c < qMax(1, int(data.columns.size())); ++c) {
            XmlNode* cell = row->append(XmlNode::element(QStringLiteral("table:table-cell")));
            cell->setAttribute(QStringLiteral("office:value-type"), QStringLiteral("string"));
            XmlNode* p = cell->append(XmlNode::element(QStringLiteral("text:p")));
            for (auto& n : inlineText(c < values.size() ? values.at(c) : QString()))
                p->append(std::move(n));
        }
    };
    addRow(data.columns);
    for (const QStringList& values : data.rows)
        addRow(values);
    // Replace mode: an existing data file is overwritten unless it is open elsewhere or read-only.
    doc.save(path, TextDocument::SaveMode::Replace);
}

MergeData readMergeTableDocument(const QString& path)
{
    const TextDocument doc = TextDocument::open(path);
    // Only the first table is read; its first row becomes the columns, as writeMergeTableDocument
    // writes them.
    const std::vector<XmlNode*> tables = const_cast<TextDocument&>(doc).body().descendants("table:table");
    if (tables.empty())
        throw OfficeError(QStringLiteral("%1 inneholder ingen tabell med flettedata.").arg(path));
    QVector<QStringList> rows;
    for (XmlNode* row : tables.front()->descendants("table:table-row")) {
        QStringList values;
        for (int i = 0; i < row->childCount(); ++i) {
            XmlNode& cell = *row->child(i);
            // Only table:table-cell children count; the paragraphs of a cell are joined by line
            // breaks into one value.
            if (!cell.is("table:table-cell"))
                continue;
            QStringList lines;
            for (XmlNode* p : paragraphsIn(cell)) {
                lines << ParagraphText(*p).text();
            }
            values << lines.join(QLatin1Char('\n'));
        }
        rows << values;
    }
    MergeData data;
    // A table without rows gives empty columns and rows rather than an error.
    if (!rows.isEmpty())
        data.columns = rows.takeFirst();
    data.rows = rows;
    return data;
}

} // namespace zv::office
