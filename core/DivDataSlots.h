// DIVDATA: the addressee's 50-character text of fixed positions, each read by
// its own part of the system (1-based positions):
//
//   1-8    a merge text of the document merge (merge field 34)
//   9-28   a merge text of the document merge (merge field 35)
//   41-42  discount per cent of a laboratory customer ("Rabatt %")
//   43     standard language of reply letters ("Std. språk")
//
// Positions 29-40 and 44-50 have no reader. A position nobody has written
// holds blanks. The addressee register writes the parts; the laboratory
// reads the customer's discount and language from the same places.
#pragma once

#include <QString>

inline constexpr int kDivDataWidth = 50;

// One fixed part of DIVDATA.
struct TDivDataSlot {
    int Position;   // 1-based
    int Width;
};
inline constexpr TDivDataSlot kDivDiscount{41, 2};
inline constexpr TDivDataSlot kDivLanguage{43, 1};

// The text of a part (blanks included); blanks where DIVDATA is shorter.
inline QString DivDataPart(const QString& divdata, TDivDataSlot slot)
{
    return divdata.mid(slot.Position - 1, slot.Width).leftJustified(slot.Width, QLatin1Char(' '));
}
