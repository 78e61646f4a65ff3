// Fonts of the report engine. Layouts name the families of the office's
// Windows desktops (Courier New, Arial, Times New Roman); they are drawn with
// the metric-compatible Liberation families, so text keeps the width and line
// breaks the layout was designed for. Measurement happens at a fixed 720 dpi
// without hinting, so the page list does not depend on the output device.
#pragma once

#include "Layout.h"

#include <QFont>
#include <QStringList>

namespace zv::report {

// The family that draws `family` here (Liberation Mono for Courier New, ...).
QString drawingFamily(const QString& family);
QFont toQFont(const FontSpec& style);

double lineHeightMm(const FontSpec& style);
double textWidthMm(const FontSpec& style, const QString& text);
// The lines `text` breaks into at `widthMm` (at word boundaries, or anywhere
// in a word longer than the width); line breaks in the text are kept.
QStringList wrapText(const FontSpec& style, const QString& text, double widthMm);

} // namespace zv::report
