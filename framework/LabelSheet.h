// The geometry of label printing: the label types the label dialog offers,
// each with the size of the label it is made for, and where labels go on the
// paper.
//
// On the label printer's roll every label is a page of its own, the label's
// size and printed landscape (the text runs along the long side). On an A4
// sheet of labels the labels of one type lie in a grid, as many columns and
// rows as fit inside the sheet's margins, the grid centred on the sheet; a
// print may start at any place of its first sheet (1 is the top left, counted
// along the rows), so a sheet that is partly used can be used up.
//
// All sizes are millimetres.
#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

struct TLabelType {
    const char* caption;
    double width;    // along the text
    double height;
};

// "AdresseEtikett 1", "AdresseEtikett 2", "MappeEtikett 1", "MappeEtikett 2";
// the index is the dialog's type number.
const std::vector<TLabelType>& LabelTypes();
QStringList LabelTypeCaptions();
// The type of a dialog index; an index out of range (no type chosen) gives
// the first address label.
const TLabelType& LabelTypeAt(int index);

enum class TLabelPaper { Roll, A4Sheet };

struct TLabelSheet {
    double paperWidth = 0;    // as it lies in the printer
    double paperHeight = 0;
    bool landscape = false;   // roll: the label is turned onto the roll
    double labelWidth = 0;
    double labelHeight = 0;
    int columns = 1;
    int rows = 1;
    double left = 0;          // the top-left corner of the first place
    double top = 0;

    int perSheet() const { return columns * rows; }
    // The place `index` (0-based, along the rows) on a page.
    QRectF place(int index) const;
};

// The margin an A4 sheet keeps free on every side.
constexpr double kSheetMargin = 4.0;

TLabelSheet LabelSheet(const TLabelType& type, TLabelPaper paper);

struct TLabelPlace {
    int page;      // 0-based
    QRectF rect;
};
// Where `count` labels go when the first one goes to place `start` (1-based)
// of the first page; a start outside the sheet starts at place 1.
std::vector<TLabelPlace> LabelPlaces(const TLabelSheet& sheet, int count, int start = 1);
