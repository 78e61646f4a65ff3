// zv::report::Layout: a band report layout as the layout table `zorvrapp`
// stores it, a small XML text in its memo `template`. parseLayout() reads it
// with QXmlStreamReader; an element or attribute it does not know is an error
// (naming line and column), never silently dropped, so a layout prints what
// its author wrote or not at all.
//
// All positions and sizes are millimetres; font sizes are points.
//
//   <report name="Frister" title="Frister">
//     <page width="210" height="297" orientation="portrait"
//           left="15" top="12" right="15" bottom="12"/>
//     <font family="Arial" size="10"/>                 default font
//     <parameter name="Param" value="" kind="text"/>   kind="table": names a table
//     <data name="Frister">SELECT ... WHERE t = ?Param</data>
//     <data name="Serie" nodata="Fant ikke serien {Param}">...</data>  a body
//        without rows stops the report with this message
//     <pagestyle name="ppPageStyle1"> (paper coordinates, every page, behind) </pagestyle>
//     <pageheader height="12"> ... </pageheader>
//     <title height="30"> ... </title>                  once, on the first page
//     <group by="REKV" newpage="false">                 outermost group first
//       <header height="8"> ... </header>
//       <footer height="8"> ... </footer>
//     </group>
//     <detail data="Frister" height="5">                once per row
//       ... elements ...
//       <subreport data="Prover" showempty="false">     printed under the band,
//         <title/> <group/> <detail/> <summary/>        once per row of the band
//       </subreport>
//     </detail>
//     <summary height="10"> ... </summary>
//     <pagefooter height="8"> ... </pagefooter>
//   </report>
//
// Any band of a section may hold sub-reports. A field may name a data source
// that no section prints ("FasteTekster.Side"): its first row is used.
// Bands may carry name="..." and visible="<expression>". Elements (x, y, w, h
// relative to their band; font attributes family, size, bold, italic,
// underline; align left|center|right; visible="<expression>"):
//   <text>static text</text>
//   <field field="navn" format="dd.MM.yyyy" stretch="true"/>   data text; a
//        stretching field wraps its text and lets the band grow
//   <expr format="...">xBase expression</expr>    computed text; param('Name')
//        gives a report parameter
//   <sysvar kind="page|pages|pageofpages|date|time|datetime" caption="Side "/>
//        (field="FasteTekster.Side" takes the caption from a field; a page of
//        pages reads "Side 1 av 2", its "av" given by of="..." or taken from
//        a field by offield="FasteTekster.Av")
//   <line x1 y1 x2 y2 pen="0.2"/>   <box pen="0.2" fill="#eeeeee"/>
//   <picture field="Logo" | file="logo.bmp" keepaspect="true"/>
//   <barcode field|expr="..." symbology="code128" hrt="true"/>
//   <total kind="count|sum|min|max|avg" field="..." format="0.00"/>
#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace zv::report {

// Every failure of the report engine: a layout that does not read, data that
// cannot be fetched, an expression that does not compile, an output that fails.
// The message is Norwegian and names what failed.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double size = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec&) const = default;
};

enum class ElementKind { Text, Field, Expr, SysVar, Line, Box, Picture, Barcode, Total };

struct Element {
    ElementKind kind = ElementKind::Text;
    QRectF rect;             // a line runs from rect.topLeft() to rect.bottomRight()
    QString text;            // static text, expression, caption of a system variable
    QString field;           // data field ("navn" or "Serie.navn")
    QString format;
    QString kindName;        // system variable or total kind
    QString file;            // picture file inside the data folder
    QString symbology = QStringLiteral("code128");
    QString visible;         // expression; empty = always
    QString ofWord;          // page of pages: the word between the numbers
    QString ofField;         // ... or the field that gives it
    int align = 0;           // Qt::AlignmentFlag, horizontal part
    FontSpec font;
    bool stretch = false;
    bool wrap = false;
    bool keepAspect = true;
    bool humanReadable = true;
    double pen = 0.2;        // line width in mm
    QColor color = Qt::black;
    QColor fill;             // invalid = no fill
};

struct Section;

struct Band {
    bool present = false;
    QString name;
    double height = 0;
    QString visible;
    std::vector<Element> elements;
    std::vector<std::shared_ptr<Section>> subreports;
};

struct Group {
    QString by;              // field name or expression
    bool newPage = false;
    Band header;
    Band footer;
};

// The rows of one data source and the bands that print them: the report's
// body, and each sub-report of a detail band.
struct Section {
    QString data;            // empty: the detail prints once
    bool showEmpty = false;  // a sub-report without rows still prints its title and summary
    Band title;
    std::vector<Group> groups;
    Band detail;
    Band summary;
};

struct PageSetup {
    double width = 210;
    double height = 297;
    bool landscape = false;
    double left = 10, top = 10, right = 10, bottom = 10;
    // The paper as it lies (width and height swapped for landscape).
    double paperWidth() const { return landscape ? height : width; }
    double paperHeight() const { return landscape ? width : height; }
};

struct Parameter {
    QString name;
    QString value;
    bool table = false;      // names a table of the data folder (checked before use)
};

struct DataDef {
    QString name;
    QString sql;
    QString noData;          // the body has no rows: the report stops with this message
};

struct Layout {
    QString name;
    QString title;
    PageSetup page;
    FontSpec font;
    std::vector<Parameter> parameters;
    std::vector<DataDef> data;
    Band pageStyle;
    Band pageHeader;
    Band pageFooter;
    Section body;

    // The band of that name anywhere in the layout (sub-reports included); null when none.
    Band* findBand(const QString& name);
    Parameter* findParameter(const QString& name);
};

// Throws ReportError naming the line and column of the fault.
Layout parseLayout(const QString& xml);

} // namespace zv::report
