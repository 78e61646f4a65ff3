/*
 * Turns a label type and a paper kind into the geometry of a page of labels, and a number of
 * labels into pages and rectangles on them. LabelSheet fixes the grid once, and LabelPlaces then
 * walks that grid with TLabelSheet::place, sheet after sheet.
 */
#include "LabelSheet.h"

#include <cmath>

namespace {

// The labels the label printer is loaded with: large address labels, shipping
// labels, and lever-arch file labels of two heights.
const std::vector<TLabelType> kTypes = {
    {"AdresseEtikett 1", 89, 36},
    {"AdresseEtikett 2", 101, 54},
    {"MappeEtikett 1", 190, 38},
    {"MappeEtikett 2", 190, 59},
};

constexpr double kA4Width = 210;
constexpr double kA4Height = 297;

} // namespace

const std::vector<TLabelType>& LabelTypes() { return kTypes; }

QStringList LabelTypeCaptions()
{
    QStringList captions;
    for (const TLabelType& t : kTypes) captions << QString::fromLatin1(t.caption);
    return captions;
}

const TLabelType& LabelTypeAt(int index)
{
    return index >= 0 && index < int(kTypes.size()) ? kTypes[size_t(index)] : kTypes.front();
}

QRectF TLabelSheet::place(int index) const
{
    const int column = index % columns;
    const int row = index / columns;
    return QRectF(left + column * labelWidth, top + row * labelHeight, labelWidth, labelHeight);
}

TLabelSheet LabelSheet(const TLabelType& type, TLabelPaper paper)
{
    TLabelSheet s;
    s.labelWidth = type.width;
    s.labelHeight = type.height;
    if (paper == TLabelPaper::Roll) {
        s.paperWidth = type.width;
        s.paperHeight = type.height;
        s.landscape = true;
        return s;
    }
    s.paperWidth = kA4Width;
    s.paperHeight = kA4Height;
    const double usableWidth = kA4Width - 2 * kSheetMargin;
    const double usableHeight = kA4Height - 2 * kSheetMargin;
    // The epsilon keeps a quotient that should come out whole from flooring one short. For an 89 ×
    // 36 label: (210 − 8) / 89 gives 2 columns, and (297 − 8) / 36 gives 8 rows.
    s.columns = std::max(1, int(std::floor(usableWidth / type.width + 1e-9)));
    s.rows = std::max(1, int(std::floor(usableHeight / type.height + 1e-9)));
    // The grid is centred: 2 columns of 89 leave (210 − 178) / 2 = 16 mm at the left, and 8 rows
    // of 36 leave 4.5 mm at the top.
    s.left = (kA4Width - s.columns * type.width) / 2;
    s.top = (kA4Height - s.rows * type.height) / 2;
    return s;
}

std::vector<TLabelPlace> LabelPlaces(const TLabelSheet& sheet, int count, int start)
{
    std::vector<TLabelPlace> places;
    const int perSheet = sheet.perSheet();
    // Places carry on across sheets. With 16 per sheet and start 5, labels 1 to 12 take places 4
    // to 15 of page 0, and the 13th takes place 0 of page 1.
    int at = start >= 1 && start <= perSheet ? start - 1 : 0;
    for (int i = 0; i < count; ++i, ++at)
        places.push_back({at / perSheet, sheet.place(at % perSheet)});
    return places;
}
