// Writing the addressee's DIVDATA (its parts and positions: core/DivDataSlots.h).
//
// Guarantee of the writer: a part is written only at its own positions, so no
// other reader's text ever moves; an emptied edit box blanks its positions, a
// combo box without a chosen item leaves them as they are.
#pragma once

#include "core/DivDataSlots.h"

#include <QString>

#include <vector>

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
