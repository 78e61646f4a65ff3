// TfrmTsnRapport ("Arkivopplysninger..."): what the archive card of an
// inspection's new document will hold, asked before the document is merged:
// its title, the addressee it goes to, the case, the archive key or the
// K-codes (by the setting KKODER) and two copy recipients. OK hands them to
// the reference card of the lookup module, which the document merge reads.
//
// A card handed over from the archive (the reference card set) fills the
// dialog first, with the addressee's fixed copy recipients for inspections
// ("Kopi til 1" and "2") where it leaves them empty. OK needs a title and an
// addressee.
#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QGroupBox;
class QPushButton;
class TVxLookUp;
class TfrmSakDlgAdo;

class TfrmTsnRapport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTsnRapport(QWidget* parent = nullptr);

    static constexpr int kHelpContext = 7020;

    // The parts the caller fills and the windows that drive the dialog
    // (tests among them) use.
    QLineEdit* Overskrift() const { return eOverskrift; }
    TVxLookUp* TilFraRekv() const { return eTilFraRekv; }
    TVxLookUp* Arkivkode() const { return eArkivkode; }
    TVxLookUp* KCode(int i) const { return eKCode[i]; }
    TVxLookUp* KopiTil(int i) const { return eKopiTil[i]; }
    QPushButton* OkButton() const { return BitBtn1; }
    QString SakAar() const;
    QString SakNr() const;
    bool ShowsKCodes() const;

    // "Sak ( F5 )": the case picker (set by tests; unset: shown modally).
    std::function<int(TfrmSakDlgAdo&)> RunCasePicker;
    void acSakExecute();

private:
    void BuildControls();
    void FillFromReferenceCard();
    void UpdateOk();
    void BitBtn1Click();

    QLineEdit* eOverskrift = nullptr;
    TVxLookUp* eTilFraRekv = nullptr;
    QLabel* lblSakAar = nullptr;
    QLabel* lblSakNr = nullptr;
    QLabel* lblSakTittel = nullptr;
    QGroupBox* gbKCodes = nullptr;
    QGroupBox* gbArkivkode = nullptr;
    TVxLookUp* eKCode[3] = {};
    TVxLookUp* eArkivkode = nullptr;
    TVxLookUp* eKopiTil[2] = {};
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
};
