/*
 * Parses a report template's XML into a Layout. parseLayout runs a single-use Reader, which walks
 * the document with QXmlStreamReader. The reader expects a <report> root and fills in the page
 * setup, base font, parameters, data queries, page bands and the body section, whose bands may
 * nest subreports recursively. Every element is checked against a list of allowed attributes and
 * child elements. Any unknown name, duplicate band, bad number, boolean, colour or XML error
 * throws ReportError with the reader's current line and column. Each handler must leave the reader
 * on its element's end tag, which children verifies. findBand and findParameter search the
 * finished Layout.
 */
#include "Layout.h"

#include <QSet>
#include <QXmlStreamReader>

#include <functional>

namespace zv::report {

namespace {

// One Reader per document; run consumes the stream, so it is called once.
class Reader {
public:
    explicit Reader(const QString& xml) : xml_(xml) {}

    Layout run()
    {
        Layout layout;
        // next() skips to the first start element, so an empty document or any other root fails
        // here.
        if (!next() || xml_.name() != QLatin1String("report"))
            fail(QStringLiteral("malen må begynne med <report>"));
        attributes({"name", "title"});
        layout.name = text("name");
        layout.title = text("title");
        // Children are handled in document order. A repeated <page> or <font> starts from the
        // values the earlier one set, and any other name is passed to sectionChild for the body.
        children([&](QStringView name) {
            if (name == QLatin1String("page")) {
                attributes({"width", "height", "orientation", "left", "top", "right", "bottom"});
                PageSetup& p = layout.page;
                p.width = number("width", p.width);
                p.height = number("height", p.height);
                const QString o = text("orientation", QStringLiteral("portrait"));
                if (o != QLatin1String("portrait") && o != QLatin1String("landscape"))
                    fail(QStringLiteral("ukjent retning \"%1\"").arg(o));
                p.landscape = o == QLatin1String("landscape");
                p.left = number("left", p.left);
                p.top = number("top", p.top);
                p.right = number("right", p.right);
                p.bottom = number("bottom", p.bottom);
                // The margins must leave positive space on paperWidth()/paperHeight(). Example:
                // left 20 and right 20 on a 40 mm paper width fails.
                if (p.width <= 0 || p.height <= 0 || p.left + p.right >= p.paperWidth() ||
                    p.top + p.bottom >= p.paperHeight())
                    fail(QStringLiteral("sidemålene gir ingen plass å skrive på"));
                empty();
            } else if (name == QLatin1String("font")) {
                attributes({"family", "size", "bold", "italic", "underline"});
                // Bands copy layout.font when they are parsed, so a <font> placed after a band
                // does not reach that band's elements.
                font(layout.font);
                empty();
            } else if (name == QLatin1String("parameter")) {
                attributes({"name", "value", "kind"});
                Parameter p{required("name"), text("value"), false};
                const QString kind = text("kind", QStringLiteral("text"));
                if (kind != QLatin1String("text") && kind != QLatin1String("table"))
                    fail(QStringLiteral("ukjent parametertype \"%1\"").arg(kind));
                p.table = kind == QLatin1String("table");
                layout.parameters.push_back(p);
                empty();
            } else if (name == QLatin1String("data")) {
                attributes({"name", "nodata"});
                // readElementText with ErrorOnUnexpectedElement makes a nested element an XML
                // error, which check() throws. It also leaves the reader on </data>, as children
                // requires.
                DataDef d{required("name"), {}, text("nodata")};
                d.sql = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).trimmed();
                check();
                layout.data.push_back(d);
            } else if (name == QLatin1String("pagestyle")) {
                // Page bands take no subreports and no data attribute.
                band(layout.pageStyle, layout.font, false);
            } else if (name == QLatin1String("pageheader")) {
                band(layout.pageHeader, layout.font, false);
            } else if (name == QLatin1String("pagefooter")) {
                band(layout.pageFooter, layout.font, false);
            } else if (!sectionChild(name, layout.body, layout.font)) {
                unknown(name);
            }
        });
        return layout;
    }

private:
    // Shared by the body and subreports. It returns false for names a section does not hold, so
    // each caller reports its own unknown element.
    bool sectionChild(QStringView name, Section& s, const FontSpec& base)
    {
        if (name == QLatin1String("title")) {
            band(s.title, base, true);
        } else if (name == QLatin1String("detail")) {
            // A detail band may carry the data attribute, which sets the section's data.
            band(s.detail, base, true, &s.data);
        } else if (name == QLatin1String("summary")) {
            band(s.summary, base, true);
        } else if (name == QLatin1String("group")) {
            attributes({"by", "newpage"});
            Group g;
            g.by = required("by");
            g.newPage = boolean("newpage", false);
            // A group holds only header and footer; a second one of either fails in band through
            // the present flag.
            children([&](QStringView child) {
                if (child == QLatin1String("header"))
                    band(g.header, base, true);
                else if (child == QLatin1String("footer"))
                    band(g.footer, base, true);
                else
                    unknown(child);
            });
            s.groups.push_back(std::move(g));
        } else {
            return false;
        }
        return true;
    }

    // A band may appear once per slot. Height defaults to 0, and visible is kept as raw text.
    void band(Band& b, const FontSpec& base, bool mayHoldSubreports, QString* data = nullptr)
    {
        if (b.present)
            fail(QStringLiteral("båndet <%1> står to ganger").arg(xml_.name()));
        if (data)
            attributes({"name", "height", "visible", "data"});
        else
            attributes({"name", "height", "visible"});
        b.present = true;
        b.name = text("name");
        b.height = number("height", 0);
        b.visible = text("visible");
        // Data is written only when the attribute is present, so a subreport's own data attribute
        // survives a detail band that has none.
        if (data && xml_.attributes().hasAttribute(QLatin1String("data")))
            *data = text("data");
        children([&](QStringView name) {
            // Where subreports are not allowed, "subreport" falls through to element() and fails
            // there as unknown.
            if (name == QLatin1String("subreport") && mayHoldSubreports) {
                attributes({"data", "showempty"});
                auto s = std::make_shared<Section>();
                s->data = text("data");
                s->showEmpty = boolean("showempty", false);
                children([&](QStringView child) {
                    if (!sectionChild(child, *s, base))
                        unknown(child);
                });
                // This runs after the children, so data given on the inner <detail> also counts.
                if (!s->detail.present || s->data.isEmpty())
                    fail(QStringLiteral("en underrapport trenger <detail> og data"));
                b.subreports.push_back(std::move(s));
            } else {
                b.elements.push_back(element(name, base));
            }
        });
    }

    // The allowed attributes are the common set plus the kind's extras, or a fixed set that
    // replaces it for line, box and picture. All attributes are then read; one not allowed for the
    // kind is already rejected, so it reads as its default.
    Element element(QStringView name, const FontSpec& base)
    {
        static const QSet<QString> common = {"x", "y", "w", "h", "visible", "family", "size", "bold",
                                             "italic", "underline", "align", "color"};
        Element e;
        e.font = base;
        QSet<QString> allowed = common;
        auto allow = [&](std::initializer_list<const char*> more) {
            for (const char* m : more)
                allowed.insert(QString::fromLatin1(m));
        };
        bool hasText = false;
        if (name == QLatin1String("text")) {
            e.kind = ElementKind::Text;
            allow({"wrap", "stretch"});
            hasText = true;
        } else if (name == QLatin1String("field")) {
            e.kind = ElementKind::Field;
            allow({"field", "format", "wrap", "stretch"});
        } else if (name == QLatin1String("expr")) {
            e.kind = ElementKind::Expr;
            allow({"format", "wrap", "stretch"});
            hasText = true;
        } else if (name == QLatin1String("sysvar")) {
            e.kind = ElementKind::SysVar;
            allow({"kind", "caption", "format", "field", "of", "offield"});
        } else if (name == QLatin1String("line")) {
            e.kind = ElementKind::Line;
            allowed = {"x1", "y1", "x2", "y2", "pen", "color", "visible"};
        } else if (name == QLatin1String("box")) {
            e.kind = ElementKind::Box;
            allowed = {"x", "y", "w", "h", "pen", "color", "fill", "visible"};
        } else if (name == QLatin1String("picture")) {
            e.kind = ElementKind::Picture;
            allowed = {"x", "y", "w", "h", "field", "file", "keepaspect", "visible"};
        } else if (name == QLatin1String("barcode")) {
            e.kind = ElementKind::Barcode;
            allow({"field", "expr", "symbology", "hrt"});
        } else if (name == QLatin1String("total")) {
            e.kind = ElementKind::Total;
            allow({"kind", "field", "format"});
        } else {
            unknown(name);
        }
        // An unknown element name has already thrown at unknown(), so this check always runs with
        // a known kind.
        for (const QXmlStreamAttribute& a : xml_.attributes())
            if (!allowed.contains(a.name().toString()))
                fail(QStringLiteral("ukjent egenskap %1 på <%2>").arg(a.name(), name));

        if (e.kind == ElementKind::Line) {
            const double x1 = number("x1", 0), y1 = number("y1", 0);
            // Missing end points default to the start. Example: x1=10, y1=5, x2=50 gives a
            // horizontal line from (10,5) to (50,5).
            e.rect = QRectF(QPointF(x1, y1), QPointF(number("x2", x1), number("y2", y1)));
        } else {
            e.rect = QRectF(number("x", 0), number("y", 0), number("w", 0), number("h", 0));
        }
        font(e.font);
        e.visible = text("visible");
        e.field = text("field");
        e.format = text("format");
        e.file = text("file");
        e.stretch = boolean("stretch", false);
        // Stretch implies wrap.
        e.wrap = boolean("wrap", false) || e.stretch;
        e.keepAspect = boolean("keepaspect", true);
        e.humanReadable = boolean("hrt", true);
        e.pen = number("pen", 0.2);
        // The default comes from Element's initial symbology; lowercasing lets "QR" pass the check
        // below as "qr".
        e.symbology = text("symbology", e.symbology).toLower();
        if (xml_.attributes().hasAttribute(QLatin1String("color")))
            e.color = colour("color");
        if (xml_.attributes().hasAttribute(QLatin1String("fill")))
            e.fill = colour("fill");
        const QString align = text("align", QStringLiteral("left"));
        if (align == QLatin1String("left"))
            e.align = Qt::AlignLeft;
        else if (align == QLatin1String("center"))
            e.align = Qt::AlignHCenter;
        else if (align == QLatin1String("right"))
            e.align = Qt::AlignRight;
        else
            fail(QStringLiteral("ukjent justering \"%1\"").arg(align));

        switch (e.kind) {
        case ElementKind::SysVar: {
            e.kindName = required("kind");
            // The caption is stored in e.text, and of/offield supply the page-of-pages word.
            static const QSet<QString> kinds = {"page", "pages", "pageofpages", "date", "time", "datetime"};
            if (!kinds.contains(e.kindName))
                fail(QStringLiteral("ukjent systemvariabel \"%1\"").arg(e.kindName));
            e.text = text("caption");
            e.ofWord = text("of");
            e.ofField = text("offield");
            break;
        }
        case ElementKind::Total: {
            e.kindName = required("kind");
            static const QSet<QString> kinds = {"count", "sum", "min", "max", "avg"};
            if (!kinds.contains(e.kindName))
                fail(QStringLiteral("ukjent sum \"%1\"").arg(e.kindName));
            // Only count works without a field.
            if (e.kindName != QLatin1String("count") && e.field.isEmpty())
                fail(QStringLiteral("<total kind=\"%1\"> mangler field").arg(e.kindName));
            break;
        }
        case ElementKind::Field:
            required("field");
            break;
        case ElementKind::Picture:
            // Equal emptiness means both or neither was given, and exactly one is required.
            if (e.field.isEmpty() == e.file.isEmpty())
                fail(QStringLiteral("<picture> trenger enten field eller file"));
            break;
        case ElementKind::Barcode:
            // The barcode's expression comes from an attribute, not element text.
            e.text = text("expr");
            if (e.field.isEmpty() == e.text.isEmpty())
                fail(QStringLiteral("<barcode> trenger enten field eller expr"));
            if (e.symbology != QLatin1String("code128") && e.symbology != QLatin1String("code39") &&
                e.symbology != QLatin1String("ean13") && e.symbology != QLatin1String("qr"))
                fail(QStringLiteral("ukjent strekkodetype \"%1\"").arg(e.symbology));
            break;
        default:
            break;
        }
        // Text and expr take their content as element text, which leaves the reader on the end
        // tag. Every other kind must be empty.
        if (hasText) {
            e.text = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            check();
            if (e.kind == ElementKind::Expr && e.text.trimmed().isEmpty())
                fail(QStringLiteral("<expr> uten uttrykk"));
        } else {
            empty();
        }
        return e;
    }

    // Attributes missing here keep the inherited value; size must lie in (0, 200].
    void font(FontSpec& f)
    {
        f.family = text("family", f.family);
        f.size = number("size", f.size);
        if (f.size <= 0 || f.size > 200)
            fail(QStringLiteral("ugyldig skriftstørrelse"));
        f.bold = boolean("bold", f.bold);
        f.italic = boolean("italic", f.italic);
        f.underline = boolean("underline", f.underline);
    }

    // ---- reading

    bool next()
    {
        // Returns true on the next child's start tag and false on the current element's end tag.
        // Comments and processing instructions are skipped, and non-whitespace text fails.
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement())
                return true;
            if (xml_.isEndElement())
                return false;
            if (xml_.isCharacters() && !xml_.isWhitespace())
                fail(QStringLiteral("tekst utenfor et element"));
        }
        // Reached at end of stream; a truncated or malformed document surfaces here as the
        // reader's error.
        check();
        return false;
    }

    // Calls `each` for every child element of the current one; each call must
    // consume its element (to its end tag).
    void children(const std::function<void(QStringView)>& each)
    {
        while (next()) {
            const QString name = xml_.name().toString();
            each(name);
            // After the handler returns, the reader must sit on that child's end tag.
            if (!xml_.isEndElement() || xml_.name() != name)
                fail(QStringLiteral("<%1> er ikke lukket riktig").arg(name));
        }
        check();
    }

    // Consumes the current element to its end tag; any child element fails.
    void empty()
    {
        const QString name = xml_.name().toString();
        if (next())
            fail(QStringLiteral("<%1> kan ikke inneholde <%2>").arg(name, xml_.name()));
    }

    void check() const
    {
        if (xml_.hasError())
            fail(xml_.errorString());
    }

    [[noreturn]] void unknown(QStringView name) const { fail(QStringLiteral("ukjent element <%1>").arg(name)); }

    [[noreturn]] void fail(const QString& what) const
    {
        throw ReportError(QStringLiteral("Feil i rapportmalen (linje %1, kolonne %2): %3")
                              .arg(xml_.lineNumber())
                              .arg(xml_.columnNumber())
                              .arg(what));
    }

    void attributes(std::initializer_list<const char*> allowed)
    {
        for (const QXmlStreamAttribute& a : xml_.attributes()) {
            bool ok = false;
            for (const char* name : allowed)
                ok = ok || a.name() == QLatin1String(name);
            if (!ok)
                fail(QStringLiteral("ukjent egenskap %1 på <%2>").arg(a.name(), xml_.name()));
        }
    }

    QString text(const char* name, const QString& fallback = {}) const
    {
        const QLatin1String key(name);
        // An attribute present but empty yields "", not the fallback.
        return xml_.attributes().hasAttribute(key) ? xml_.attributes().value(key).toString() : fallback;
    }

    QString required(const char* name) const
    {
        const QString v = text(name);
        // An absent attribute and an empty one both fail.
        if (v.isEmpty())
            fail(QStringLiteral("<%1> mangler %2").arg(xml_.name(), QLatin1String(name)));
        return v;
    }

    double number(const char* name, double fallback) const
    {
        const QLatin1String key(name);
        if (!xml_.attributes().hasAttribute(key))
            return fallback;
        bool ok = false;
        // The whole value must parse as a double, or the template fails.
        const double v = xml_.attributes().value(key).toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("%1 er ikke et tall").arg(key));
        return v;
    }

    bool boolean(const char* name, bool fallback) const
    {
        const QString v = text(name);
        // Only "true" and "false" are accepted; absent or empty uses the fallback.
        if (v.isEmpty())
            return fallback;
        if (v == QLatin1String("true"))
            return true;
        if (v == QLatin1String("false"))
            return false;
        fail(QStringLiteral("%1 må være true eller false").arg(QLatin1String(name)));
    }

    QColor colour(const char* name) const
    {
        // An absent attribute gives an invalid colour and fails, but callers only call this when
        // the attribute exists.
        const QColor c = QColor::fromString(text(name));
        if (!c.isValid())
            fail(QStringLiteral("ugyldig farge i %1").arg(QLatin1String(name)));
        return c;
    }

    QXmlStreamReader xml_;
};

// Searches a section's own title, detail and summary first, then its group bands, and only then
// recurses into subreports in that same order. The first match wins, so a name at this level hides
// the same name deeper down.
Band* findIn(Section& s, const QString& name)
{
    for (Band* b : {&s.title, &s.detail, &s.summary})
        if (b->present && b->name == name)
            return b;
    for (Group& g : s.groups)
        for (Band* b : {&g.header, &g.footer})
            if (b->present && b->name == name)
                return b;
    for (Band* b : {&s.title, &s.detail, &s.summary})
        for (auto& sub : b->subreports)
            if (Band* found = findIn(*sub, name))
                return found;
    for (Group& g : s.groups)
        for (Band* b : {&g.header, &g.footer})
            for (auto& sub : b->subreports)
                if (Band* found = findIn(*sub, name))
                    return found;
    return nullptr;
}

} // namespace

Band* Layout::findBand(const QString& name)
{
    // Page bands are searched before the body.
    for (Band* b : {&pageStyle, &pageHeader, &pageFooter})
        if (b->present && b->name == name)
            return b;
    return findIn(body, name);
}

Parameter* Layout::findParameter(const QString& name)
{
    // Parameter names compare case-insensitively; the first match wins.
    for (Parameter& p : parameters)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

Layout parseLayout(const QString& xml)
{
    return Reader(xml).run();
}

} // namespace zv::report
