// "Uttakssteder": the sampling places of an addressee, on the addressee
// windows' tab under the addressee, and their record window
// "Uttaksted/Prøvepunkt". "&Skriv ut" prints the addressee's places.
#pragma once

#include "framework/uFrmBrowse.h"
#include "framework/uFrmEdit.h"

class TfrmBrwUttakssted : public TfrmBrowse {
    Q_OBJECT
public:
    explicit TfrmBrwUttakssted(QWidget* parent = nullptr);
    void PrintList() override;
};

class TfrmEdtUttakssted : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtUttakssted(QWidget* owner = nullptr);
    void PrintRecord() override;
};
