/*
 * Encodes a value as a barcode with libzint and returns its modules as rectangles fitted into a
 * target box. The symbology name maps to a libzint constant, and the symbol is set up without
 * text, quiet zone or border. The UTF-8 data is encoded and rendered to vector form, and each kept
 * rectangle is then scaled into the box. An encoding or rendering failure throws ReportError
 * carrying libzint's own error text.
 */
#include "Barcode.h"

#include "Layout.h"

#include <zint.h>

#include <memory>

namespace zv::report {

namespace {

// Matching is case-sensitive, and any other name, "code128" included, falls back to
// BARCODE_CODE128; Layout lowercases the symbology before it reaches here.
int symbologyOf(const QString& name)
{
    if (name == QLatin1String("code39"))
        return BARCODE_CODE39;
    if (name == QLatin1String("ean13"))
        return BARCODE_EANX;
    if (name == QLatin1String("qr"))
        return BARCODE_QRCODE;
    return BARCODE_CODE128;
}

} // namespace

BarcodeResult encodeBarcode(const QString& symbology, const QString& data, const QRectF& box)
{
    // The custom deleter releases the symbol on every exit, the throws below included.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        throw ReportError(QStringLiteral("Strekkoden kunne ikke lages (lite minne)"));
    symbol->symbology = symbologyOf(symbology);
    symbol->input_mode = UNICODE_MODE;
    // With no human-readable text, whitespace or border, the vector's extent is the symbol alone,
    // so scaling maps it edge to edge onto the box.
    symbol->show_hrt = 0;
    symbol->whitespace_width = 0;
    symbol->border_width = 0;
    const QByteArray bytes = data.toUtf8();
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                   int(bytes.size()));
    // Both the encode and the vector render are checked; results below ZINT_ERROR are warnings and
    // pass.
    if (rc >= ZINT_ERROR || ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector)
        throw ReportError(QStringLiteral("Strekkoden \"%1\" kan ikke lages: %2")
                              .arg(data, QString::fromLatin1(symbol->errtxt)));

    BarcodeResult result;
    result.text = data;
    const zint_vector* v = symbol->vector;
    // A degenerate symbol returns the text with no bars rather than dividing by zero below.
    if (v->width <= 0 || v->height <= 0)
        return result;
    double sx = box.width() / v->width;
    double sy = box.height() / v->height;
    double dx = 0;
    // Two-dimensional codes scale uniformly and are centred across the box but kept at its top.
    // Example: box 40×20 mm, vector 21×21 gives sx 1.90 and sy 0.95; both become 0.95, the symbol
    // is 20 mm wide, and dx = (40 − 20) / 2 = 10.
    if (symbol->symbology == BARCODE_QRCODE) {
        sx = sy = std::min(sx, sy);
        dx = (box.width() - v->width * sx) / 2;
    }
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
        if (r->colour != -1 && r->colour != 7)
            continue;   // background or white
        result.bars.emplace_back(box.x() + dx + r->x * sx, box.y() + r->y * sy, r->width * sx, r->height * sy);
    }
    return result;
}

} // namespace zv::report
