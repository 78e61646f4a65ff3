// Parts the inspection windows share: a narrow control row, the code-table
// lookups (case officers, projects, examinations), a list tab made with its
// owner's Tag, and the captions of the findings' and orders' panels.
#pragma once

#include "framework/ListTabs.h"

#include <QString>

class QWidget;
class TVxDbLookUp;

namespace zv::db {
class DataSource;
}

// A control that keeps its own width; the rest of the row is left to the
// label a lookup edit shows beside it (and shows from now on).
QWidget* NarrowRow(QWidget* control, int width);

// A lookup edit on `field` for codes of kind `kind` of the code table ("I"
// the users), showing the code's text; no "Rediger" button.
TVxDbLookUp* CodeLookUp(zv::db::DataSource* source, const char* name, const QString& field, const QString& kind);

// `tab` made while its owner carries `tag` (the laboratory lists' record kind).
TListTab WithOwnerTag(TListTab tab, int tag);

// The panels of the findings and the orders carry the name of addressee
// `virid`; a list printed there is titled with it.
void ShowMhvPanelCaptions(const TListTabs& tabs, const QString& virid);

// A record printout's remarks: the heading, then every line of the text
// (nothing when the text is blank and `always` is false).
void PrintRemarks(const QString& heading, const QString& remarks, bool always = false);
