// The find settings of a lookup edit in one line, so a window can keep the
// look-ups of its fields as a table:
//
//   SetLookUp(*vxBransje, {dmLookup->tKoder, "KODE", "TEKST", "B", "T", "NMK502"});
//
// table: where the codes are found; resultKey: the field whose value the
// edit takes; shown: the result label's template (fields joined by "+" and
// "#", see TVxLookUp); prefix and prefixField: a fixed kind in front of every
// key (the code kind "B" in the field "T"); startIndex: the order the find
// dialog starts in.
#pragma once

#include "VxLookUp.h"

struct TLookUpSettings {
    zv::db::TableDataSet* table = nullptr;
    const char* resultKey = "";
    const char* shown = "";
    const char* prefix = "";
    const char* prefixField = "";
    const char* startIndex = "";
};

inline void SetLookUp(TVxLookUp& edit, const TLookUpSettings& s)
{
    edit.FindTable = s.table;
    edit.FindResultKey = QString::fromLatin1(s.resultKey);
    edit.FindEvalString = QString::fromLatin1(s.shown);
    edit.FindPrefix = QString::fromLatin1(s.prefix);
    edit.FindPrefixField = QString::fromLatin1(s.prefixField);
    edit.FindStartIndex = QString::fromLatin1(s.startIndex);
}
