/*
 * Builds labels as lists of lines, each with its own font, in several ways: from an addressee's
 * fields, from template lines carrying {FONT}, {SIZE} and {STYLE} tags, or back from an edited
 * QTextDocument. LookupLabelLines writes such template lines as xBase expressions built from a
 * lookup's key and its '#'-separated field list. LabelDocument lays the labels out on the places
 * LabelSheet computes and shrinks fonts so each label fits its place.
 */
#include "LabelText.h"

#include "report/Fonts.h"

#include <QFontDatabase>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

TLabelLine Line(const QString& text, double size, bool bold)
{
    TLabelLine l;
    l.text = text;
    l.size = size;
    l.bold = bold;
    return l;
}

// A text of several lines ("\r\n", "\r" or "\n") as lines in one font.
void AddLines(TLabel& label, const QString& text, double size, bool bold)
{
    QString t = text;
    // "\r\n" is replaced first so that it counts as one break. Replacing '\r' first would turn
    // "a\r\nb" into "a\n\nb", which gives three lines with an empty one in the middle.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& part : t.split(QLatin1Char('\n'))) label.push_back(Line(part, size, bold));
}

zv::report::FontSpec SpecOf(const TLabelLine& line, double scale)
{
    zv::report::FontSpec f;
    f.family = line.family;
    // Only the size is scaled; family and style are copied as they stand.
    f.size = line.size * scale;
    f.bold = line.bold;
    f.italic = line.italic;
    f.underline = line.underline;
    return f;
}

// The blank kept on each side of a label's place, in millimetres.
constexpr double kLabelMargin = 2.5;
// Below this a line is unreadable on any label printer; it is not shrunk further.
constexpr double kSmallestPoints = 5;

// The factor that lets every line of the label fit the height of `inner`.
double HeightScale(const TLabel& label, double height)
{
    double scale = 1;
    // Line heights need not shrink exactly in step with the scale, so the sum is measured again
    // after each guess. A guess never cuts more than half per pass, and after 20 passes the last
    // scale is returned even if the lines still do not fit.
    for (int pass = 0; pass < 20; ++pass) {
        double total = 0;
        for (const TLabelLine& l : label) total += zv::report::lineHeightMm(SpecOf(l, scale));
        if (total <= height + 1e-6) break;
        // For example, lines totalling 40 mm in a 31 mm box give a scale of 0.775 for the next
        // pass.
        scale *= std::max(0.5, height / total);
    }
    return scale;
}

void DrawLabel(const TLabel& label, const QRectF& place, zv::report::Page& page)
{
    const QRectF inner = place.adjusted(kLabelMargin, kLabelMargin, -kLabelMargin, -kLabelMargin);
    const double scale = HeightScale(label, inner.height());
    double y = inner.top();
    for (const TLabelLine& l : label) {
        zv::report::FontSpec lineFont = SpecOf(l, scale);
        // The height is taken before any narrowing below, so a narrowed line keeps the slot its
        // height-scaled font needs.
        const double height = zv::report::lineHeightMm(lineFont);
        const double width = zv::report::textWidthMm(lineFont, l.text);
        if (width > inner.width() && width > 0)
            lineFont.size = std::max(kSmallestPoints, lineFont.size * inner.width() / width * 0.98);
        // A blank line draws nothing but still takes up its height.
        if (!l.text.trimmed().isEmpty()) {
            zv::report::Item item;
            item.kind = zv::report::Item::Kind::Text;
            item.rect = QRectF(inner.left(), y, inner.width(), height);
            item.text = l.text;
            item.font = lineFont;
            item.align = Qt::AlignLeft;
            page.items.push_back(std::move(item));
        }
        y += height;
    }
}

bool IsValidFont(const QString& family)
{
    const QStringList families = QFontDatabase::families();
    // A family is accepted if either its own name or its drawing family is installed, compared
    // without regard to case.
    for (const QString& name : {family, zv::report::drawingFamily(family)})
        if (families.contains(name, Qt::CaseInsensitive)) return true;
    return false;
}

bool ParseSize(const QString& text, double& size)
{
    QString t = text.trimmed();
    // A decimal comma is accepted, so "12,5" gives 12.5. Only sizes above 0 and up to 200 pass.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    size = t.toDouble(&ok);
    return ok && size > 0 && size <= 200;
}

bool ParseStyle(const QString& text, TLabelLine& line)
{
    const QString upper = text.toUpper();
    // Any run of characters other than letters separates words, so "bold, italic" passes. A single
    // other word rejects the whole text and leaves `line` untouched. A text with no words clears
    // all three flags.
    for (const QString& word : upper.split(QRegularExpression(QStringLiteral("[^A-ZÆØÅ]+")), Qt::SkipEmptyParts))
        if (word != QLatin1String("BOLD") && word != QLatin1String("ITALIC") && word != QLatin1String("UNDERLINE"))
            return false;
    line.bold = upper.contains(QLatin1String("BOLD"));
    line.italic = upper.contains(QLatin1String("ITALIC"));
    line.underline = upper.contains(QLatin1String("UNDERLINE"));
    return true;
}

} // namespace

TLabel AddresseeLabel(int type, const TAddresseeLabel& a)
{
    TLabel label;
    const QString place = a.postnr.trimmed() + QLatin1Char(' ') + a.poststed.trimmed();
    // Types 2 and 3 get the name lines, then the place, the trade line and the Rekv/Tlf line.
    // Every other type gets a bold name, the address and a bold place.
    if (type == 2 || type == 3) {
        AddLines(label, a.labelName, type == 3 ? 16 : 14, false);
        label.push_back(Line(place, 16, false));
        QString trade = a.bransje.trimmed();
        if (!a.bransjeText.trimmed().isEmpty()) trade += QLatin1Char(' ') + a.bransjeText.trimmed();
        label.push_back(Line(trade, 14, false));
        label.push_back(Line(QStringLiteral("Rekv: ") + a.rekv.trimmed() + QStringLiteral("      Tlf: ") + a.telefon.trimmed(),
                             14, false));
        return label;
    }
    AddLines(label, a.labelName, type == 1 ? 18 : 16, true);
    label.push_back(Line(a.address.trimmed(), 16, false));
    label.push_back(Line(place, 18, true));
    return label;
}

TTemplateLine ParseTemplateLine(const QString& line)
{
    TTemplateLine result;
    QString rest = line;
    // Tags may stand anywhere in the line. Each found tag is cut out whole, and a later tag of the
    // same kind overwrites an earlier one. "{FONT Arial}{SIZE 12}Navn" gives the font " Arial" and
    // the size " 12" (the leading blanks are kept for the callers to trim), and the content
    // "Navn".
    static const QRegularExpression tag(QStringLiteral("\\{(FONT|SIZE|STYLE)"), QRegularExpression::CaseInsensitiveOption);
    for (;;) {
        const QRegularExpressionMatch m = tag.match(rest);
        if (!m.hasMatch()) break;
        const qsizetype close = rest.indexOf(QLatin1Char('}'), m.capturedEnd());
        if (close < 0) break;   // an unclosed tag stays part of the text
        const QString value = rest.mid(m.capturedEnd(), close - m.capturedEnd());
        const QString word = m.captured(1).toUpper();
        if (word == QLatin1String("FONT")) result.font = value;
        else if (word == QLatin1String("SIZE")) result.size = value;
        else result.style = value;
        rest.remove(m.capturedStart(), close + 1 - m.capturedStart());
    }
    result.content = rest;
    return result;
}

TLabel FillFromTemplate(const QStringList& lines, const std::function<std::optional<QString>(const QString&)>& evaluate,
                        const std::function<void(const QString&)>& complain)
{
    TLabel label;
    for (const QString& raw : lines) {
        const TTemplateLine t = ParseTemplateLine(raw);
        TLabelLine line;
        line.text = t.content;
        // The trimmed content is offered to `evaluate`. When that yields no value, the content
        // stays as literal text, untrimmed.
        if (!t.content.trimmed().isEmpty())
            if (const std::optional<QString> value = evaluate(t.content.trimmed())) line.text = *value;
        // An invalid font, size or style is reported through `complain`, and the line keeps what
        // it had, so each template line still yields exactly one label line.
        if (t.font) {
            if (IsValidFont(t.font->trimmed())) line.family = t.font->trimmed();
            else complain(*t.font + QStringLiteral(" er ikke en gyldig font!"));
        }
        if (t.size) {
            double size = 0;
            if (ParseSize(*t.size, size)) line.size = size;
            else complain(*t.size + QStringLiteral(" er ikke en gyldig fontstørrelse!"));
        }
        if (t.style && !ParseStyle(*t.style, line)) complain(*t.style + QStringLiteral(" er ikke en gyldig fontstil!"));
        label.push_back(line);
    }
    return label;
}

void LabelToDocument(const TLabel& label, QTextDocument& doc)
{
    doc.clear();
    QTextCursor cursor(&doc);
    bool first = true;
    for (const TLabelLine& l : label) {
        QTextCharFormat f;
        f.setFontFamilies({l.family});
        f.setFontPointSize(l.size);
        f.setFontWeight(l.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(l.italic);
        f.setFontUnderline(l.underline);
        // A cleared document already holds one empty block, so the first line formats that block
        // instead of adding one. Giving each new block the line's format lets an empty line keep
        // its font size.
        if (!first) cursor.insertBlock(QTextBlockFormat(), f);
        else cursor.setBlockCharFormat(f);
        first = false;
        cursor.insertText(l.text, f);
    }
}

TLabel LabelFromDocument(const QTextDocument& doc)
{
    TLabel label;
    const QFont base = doc.defaultFont();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QTextCharFormat f = b.charFormat();
        const QTextBlock::iterator it = b.begin();
        // The first fragment carries the typed format; an empty block has no fragment and falls
        // back to the block's character format.
        if (!it.atEnd()) f = it.fragment().charFormat();
        TLabelLine l;
        l.text = b.text();
        const QStringList families = f.fontFamilies().toStringList();
        l.family = families.isEmpty() ? base.family() : families.first();
        // An unset point size reads as 0 and is replaced by the document's default size, just as a
        // missing family falls back to the default family.
        l.size = f.fontPointSize() > 0 ? f.fontPointSize() : base.pointSizeF();
        l.bold = f.fontWeight() >= QFont::DemiBold;
        l.italic = f.fontItalic();
        l.underline = f.fontUnderline();
        label.push_back(l);
    }
    // A text box always ends in a block; an empty last one is no line.
    while (!label.empty() && label.back().text.isEmpty() && label.size() > 1) label.pop_back();
    return label;
}

namespace {

// An xBase string literal for `text` (quotes it cannot close).
QString QuotedLiteral(const QString& text)
{
    // The three xBase quote forms are tried in order. A text that holds all three yields an empty
    // string, and the caller drops that literal.
    if (!text.contains(QLatin1Char('"'))) return QLatin1Char('"') + text + QLatin1Char('"');
    if (!text.contains(QLatin1Char('\''))) return QLatin1Char('\'') + text + QLatin1Char('\'');
    if (!text.contains(QLatin1Char(']'))) return QLatin1Char('[') + text + QLatin1Char(']');
    return {};
}

// One line of FindEvalString as an expression: its fields trimmed and joined
// by blanks, its literal texts as they stand.
QString EvalLineExpression(const QString& line)
{
    QStringList pieces;
    QString field;
    const auto endField = [&] {
        const QString name = field.trimmed();
        if (!name.isEmpty()) pieces << QStringLiteral("ALLTRIM(") + name + QLatin1Char(')');
        field.clear();
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('+')) {
            endField();
        } else if (c == QLatin1Char('<')) {
            endField();
            qsizetype end = i + 1;
            while (end < line.size() && line.at(end) != QLatin1Char('>') && line.at(end) != QLatin1Char('<')) ++end;
            const QString literal = QuotedLiteral(line.mid(i + 1, end - i - 1));
            if (!literal.isEmpty()) pieces << literal;
            // A literal closed by '>' resumes after the '>'. One cut short by another '<' or by
            // the end of the line resumes on that character.
            i = end < line.size() && line.at(end) == QLatin1Char('>') ? end : end - 1;
            // Letters after a literal are not a field until the next "+".
            while (i + 1 < line.size() && line.at(i + 1) != QLatin1Char('+') && line.at(i + 1) != QLatin1Char('<')) ++i;
        } else {
            field += c;
        }
    }
    endField();
    if (pieces.isEmpty()) return {};
    return pieces.size() == 1 ? pieces.front()
                              : QStringLiteral("ALLTRIM(") + pieces.join(QStringLiteral(" + \" \" + ")) + QLatin1Char(')');
}

} // namespace

QStringList LookupLabelLines(const QString& resultKey, const QString& evalString,
                             const std::function<bool(const QString& expression)>& valid)
{
    const QString bold = QStringLiteral("{FONT Arial}{SIZE 12}{STYLE BOLD}");
    const QString plain = QStringLiteral("{FONT Arial}{SIZE 12}");
    QStringList lines;
    const QString key = resultKey.trimmed();
    // The key, if it passes `valid`, comes first in bold Arial 12. After it, each '#'-separated
    // part becomes a plain Arial 12 line, but only if its expression passes `valid`.
    if (!key.isEmpty() && valid(key)) lines << bold + key;
    for (const QString& part : evalString.split(QLatin1Char('#'))) {
        // A line that only repeats the key is left out.
        if (!key.isEmpty() && part.trimmed().compare(key, Qt::CaseInsensitive) == 0) continue;
        const QString expression = EvalLineExpression(part);
        if (!expression.isEmpty() && valid(expression)) lines << plain + expression;
    }
    if (lines.isEmpty()) return {};
    // A list that has lines starts with one empty line. If nothing passes, the result is empty.
    return QStringList{QString()} + lines;
}

zv::report::Document LabelDocument(const std::vector<TLabel>& labels, const TLabelSheet& sheet, int copies, int start)
{
    zv::report::Document doc;
    doc.name = QStringLiteral("Etiketter");
    doc.title = QStringLiteral("Etiketter");
    // The page setup takes the paper as it stands in the printer.
    doc.page.landscape = sheet.landscape;
    doc.page.width = sheet.landscape ? sheet.paperHeight : sheet.paperWidth;
    doc.page.height = sheet.landscape ? sheet.paperWidth : sheet.paperHeight;
    // Margins are zero because the places from LabelSheet are already measured from the paper's
    // corner.
    doc.page.left = doc.page.top = doc.page.right = doc.page.bottom = 0;
    std::vector<const TLabel*> order;
    for (const TLabel& l : labels)
        for (int c = 0; c < std::max(1, copies); ++c) order.push_back(&l);
    const std::vector<TLabelPlace> places = LabelPlaces(sheet, int(order.size()), start);
    for (size_t i = 0; i < order.size(); ++i) {
        const TLabelPlace& p = places[i];
        while (int(doc.pages.size()) <= p.page) doc.pages.emplace_back();
        DrawLabel(*order[i], p.rect, doc.pages[size_t(p.page)]);
    }
    return doc;
}
