// TfrmTilordneTabell ("Tilordne tabeller"; "Skriv inn begynnelsen av teksten
// og velg fra listen"): the mapping dialog of a laboratory code (a material
// or an analysis), searched in our code table among the codes of its kind,
// by text; a click on the title "KODE" searches by code instead, with the
// current code in the search, any other title by text again. Besides the
// answers of every mapping dialog (zvTilordne.h) it offers "Importer
// posten": the laboratory's code is added to ours.
#pragma once

#include "zvTilordne.h"

class TfrmTilordneTabell : public TfrmTilordneBase {
    Q_OBJECT
public:
    explicit TfrmTilordneTabell(const QString& kind, QWidget* owner = nullptr);

    // The laboratory's code; its text becomes the search.
    void ShowLabCode(const TLabCode& code);
    // The TABID of our current code, as stored; empty when none.
    QString ChosenTabId() const;
    // Searches by code (true) or by text (false), as a click on a title does.
    void OrderByCode(bool byCode);

protected:
    QString OurRecordText() const override;

private:
    void TitleClick(int column);

    QString kind_;
    QLabel* lblKode = nullptr;
    QLabel* lblTekst = nullptr;
    QLabel* lblBenevning = nullptr;
    QPushButton* btnImporter = nullptr;
};
