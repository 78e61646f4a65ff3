#include "Fonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace zv::report {

namespace {

constexpr double kMeasureDpi = 720;

const QImage& measureDevice()
{
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        const int dpm = qRound(kMeasureDpi / 0.0254);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return device;
}

double toMm(double px)
{
    return px * 25.4 / kMeasureDpi;
}

} // namespace

QString drawingFamily(const QString& family)
{
    static const struct {
        const char* windows;
        const char* here;
    } map[] = {{"Courier New", "Liberation Mono"}, {"Courier", "Liberation Mono"},
               {"Arial", "Liberation Sans"},       {"Helvetica", "Liberation Sans"},
               {"MS Sans Serif", "Liberation Sans"}, {"Tahoma", "Liberation Sans"},
               {"Verdana", "Liberation Sans"},     {"Times New Roman", "Liberation Serif"},
               {"Times", "Liberation Serif"}};
    for (const auto& m : map)
        if (family.compare(QLatin1String(m.windows), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(m.here);
    return family;
}

QFont toQFont(const FontSpec& style)
{
    QFont f(drawingFamily(style.family));
    f.setPointSizeF(style.size);
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setUnderline(style.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    // Letter by letter, as typed: no "fi" drawn as one sign, so the text
    // copied from a PDF is the text of the report.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

namespace {

// A style's font and metrics, made once: making a QFont and its metrics again
// for every text of a long report looks the font up in the font database each
// time, which costs more than the measuring. Fonts belong to the thread that
// made them, so each thread keeps its own.
struct Measured {
    explicit Measured(const FontSpec& s)
        : style(s), font(toQFont(s), &measureDevice()), metrics(font, &measureDevice())
    {
    }
    FontSpec style;
    QFont font;   // at the measuring resolution, so a layout shares its engine
    QFontMetricsF metrics;
};

const Measured& measured(const FontSpec& style)
{
    thread_local std::vector<std::unique_ptr<Measured>> known;
    for (const auto& m : known)
        if (m->style == style)
            return *m;
    // A report uses a handful of styles; the preview's zoom does not come here.
    if (known.size() >= 64)
        known.erase(known.begin());
    known.push_back(std::make_unique<Measured>(style));
    return *known.back();
}

} // namespace

double lineHeightMm(const FontSpec& style)
{
    return toMm(measured(style).metrics.lineSpacing());
}

double textWidthMm(const FontSpec& style, const QString& text)
{
    return toMm(measured(style).metrics.horizontalAdvance(text));
}

QStringList wrapText(const FontSpec& style, const QString& text, double widthMm)
{
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    while (normal.endsWith(QLatin1Char('\n')))
        normal.chop(1);
    QStringList lines;
    const QFont& font = measured(style).font;
    const double widthPx = widthMm * kMeasureDpi / 25.4;
    for (const QString& paragraph : normal.split(QLatin1Char('\n'))) {
        if (paragraph.trimmed().isEmpty()) {
            lines.append(QString());
            continue;
        }
        QTextLayout layout(paragraph, font, const_cast<QImage*>(&measureDevice()));
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(widthPx);
            lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
    }
    return lines;
}

} // namespace zv::report
