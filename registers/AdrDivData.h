// DIVDATA: the addressee's 50-character text of fixed positions, each read by
// its own part of the system (1-based positions):
//
//   1-8    a merge text of the document merge (merge field 34)
//   9-28   a merge text of the document merge (merge field 35)
//   41-42  discount per cent of a laboratory customer ("Rabatt %")
//   43     standard language of reply letters ("Std. språk")
//
// Positions 29-40 and 44-50 have no reader. A position nobody has written
// holds blanks.
//
// Guarantee of the writer: a part is written only at its own positions, so no
// other reader's text ever moves; an emptied edit box blanks its positions, a
// combo box without a chosen item leaves them as they are.
#pragma once

#include <QString>

#include <vector>

inline constexpr int kDivDataWidth = 50;

// One fixed part of DIVDATA.
struct TDivDataSlot {
    int Position;   // 1-based
    int Width;
};
inline constexpr TDivDataSlot kDivDiscount{41, 2};
inline constexpr TDivDataSlot kDivLanguage{43, 1};

// The text of a part (blanks included); blanks where DIVDATA is shorter.
QString DivDataPart(const QString& divdata, TDivDataSlot slot);

// What a control bound to a part of DIVDATA holds when it is written back.
struct TDivDataValue {
    enum Kind {
        Edit,    // a text, left-aligned and blank-padded to the width; empty: blanks
        Check,   // "J" ticked or "N"
        Combo,   // the code of the chosen item; none chosen: no value
    };
    Kind kind = Edit;
    TDivDataSlot slot{1, 1};
    QString text;          // Edit: the text; Combo: the chosen code ("" when none)
    bool ticked = false;   // Check
};

// DIVDATA with every value written at its slot. The result is never shorter
// than the last slot written and never longer than DIVDATA's width.
QString UpdateDivData(const QString& current, const std::vector<TDivDataValue>& values);
