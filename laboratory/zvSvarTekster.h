// The small code registers of the laboratory list's "Tabeller": the texts on
// reply letters ("Svartekster", kind "k") with the position of each text on
// the letter, and the events ("Hendelser", kind "r"); each a list with its
// record window.
#pragma once

#include "framework/uFrmBrowse.h"
#include "framework/uFrmEdit.h"

class QLineEdit;

class TfrmBrwSvarTekster : public TfrmBrowse {
    Q_OBJECT
public:
    explicit TfrmBrwSvarTekster(QWidget* parent = nullptr);
};

class TfrmEdtSvarTekster : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtSvarTekster(QWidget* owner = nullptr);

protected:
    // The code is a position on the reply letter: line and column, two
    // digits each.
    bool Validate() override;
};

class TfrmBrwHendelser : public TfrmBrowse {
    Q_OBJECT
public:
    explicit TfrmBrwHendelser(QWidget* parent = nullptr);
};

class TfrmEdtHendelser : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtHendelser(QWidget* owner = nullptr);
};
