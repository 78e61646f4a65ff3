// Barcodes for the report engine, encoded by libzint. The symbol's modules
// come back as filled rectangles fitted into the element's box (two-dimensional
// symbols keep square modules), so every output draws them as vectors.
#pragma once

#include <QRectF>
#include <QString>

#include <vector>

namespace zv::report {

struct BarcodeResult {
    std::vector<QRectF> bars;   // in the units of `box`
    QString text;               // the human-readable text libzint gives
};

// symbology: "code128", "code39", "ean13" or "qr". Throws ReportError when the
// data cannot be encoded in that symbology.
BarcodeResult encodeBarcode(const QString& symbology, const QString& data, const QRectF& box);

} // namespace zv::report
