// "Språkelemeter": the reply letter's fixed texts and their translations
// (NMKLANG), one row per language letter and Norwegian text. A row is made
// and changed in the small window "Språkelement".
#pragma once

#include "framework/uFrmBrowse.h"
#include "framework/uFrmEdit.h"

class TfrmBrwLangElements : public TfrmBrowse {
    Q_OBJECT
public:
    explicit TfrmBrwLangElements(QWidget* parent = nullptr);
};

class TfrmEdtLangElement : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtLangElement(QWidget* owner = nullptr);
    bool Validate() override;
};
