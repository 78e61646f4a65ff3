// TfrmBrwArbList ("Arbeidslister"): the list of the laboratory's work-list
// definitions, over TdmBrwArbList; the main window docks it from
// "Arbeidslister" (F4). Its record window TfrmEdtArbList edits a definition
// and holds the list with its results.
#pragma once

#include "framework/uFrmBrowse.h"

class TdmBrwArbList;

class TfrmBrwArbList : public TfrmBrowse {
    Q_OBJECT
public:
    explicit TfrmBrwArbList(QWidget* parent = nullptr);

    TdmBrwArbList* Module() const;
};
