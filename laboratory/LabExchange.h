// TLabExchange: the tables of a laboratory exchange file, unpacked into a
// folder of the run, read whole into memory in the orders the import walks
// them. The laboratory's own system writes them in the layouts of its
// tables: the laboratory's id (ZORLAB), its series (ZORJR, the layout of
// NMKJR), its code table (ZOR50, of NMK50), its addressees (ZOR51, of
// NMKADR), its sampling places (ZOR60, of NMK60) and one table of samples
// per series year (ZOR20yy, of NMK20), whose fields from the fifteenth on
// hold the analyses as pairs: a code field named "AN..." and its answer.
//
// The zip's own index files are never read: the orders are made here (the
// series by year and journal number, the addressees by code, the codes by
// kind and code, the samples of a series by sample number), keys compared as
// stored. A key that occurs twice is found at its first record, as a seek
// finds it.
#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <map>
#include <vector>

// A series of the laboratory (ZORJR).
struct TLabSeries {
    QString Paar;      // journal year, 2 digits
    QString Jrnlnr;    // journal number, 4 characters right-aligned
    QString Rekv;      // the laboratory's code of the addressee the samples were taken at
    QString Kunde;     // the laboratory's code of the customer; may be empty
    QString Ordre;     // the order number quoted from our order sheet; may be empty
    QDate Received;    // PDATO
    QDate Answered;    // SVARDATO

    QString LabNr() const { return Paar + QLatin1Char('/') + Jrnlnr; }
    // The series' number as the user reads it ("26/105").
    QString ShownNr() const { return Paar.trimmed() + QLatin1Char('/') + Jrnlnr.trimmed(); }
};

// An addressee of the laboratory (ZOR51).
struct TLabAddressee {
    QString Rekv, Virid, Navn, Navn2, Adr2, Adresse, Postnr, Kommunenr, Telefon, Telefax, Epost, Kjede, Saksbeh;
    bool HasKjede = false;

    // "NAVN NAVN2", both trimmed.
    QString FullName() const;
};

// A record of the laboratory's code table (ZOR50).
struct TLabCode {
    QString T, Kode, Korttekst, Tekst, Plsu, Diverse, Merknad, TabId;
};

// One analysis of a sample row: the laboratory's code and the answer.
struct TLabAnswer {
    QString Code;
    QString Answer;
};

// A sample of a series (a row of the year's table).
struct TLabSample {
    QString Paar, Jrnlnr, Prvnr, Sted, Materiale, Referanse, Ident, Merknad;
    QDate Taken;
    std::array<QString, 5> Vurd;
    QList<TLabAnswer> Answers;   // the pairs whose answer is not blank, in field order
};

class TLabExchange {
public:
    // Reads the tables in `folder`. Throws TZvError naming the table that is
    // missing, cannot be read, or lacks a field the import reads.
    static TLabExchange Read(const QString& folder);

    // The laboratory's id (ZORLAB's LAB, trimmed).
    const QString& LabId() const { return labId_; }

    // The series in journal order (year, then journal number).
    const std::vector<TLabSeries>& Series() const { return series_; }
    // The series of an addressee's code, in journal order.
    std::vector<const TLabSeries*> SeriesOf(const QString& rekv) const;

    // The addressees in code order; one by its code (nullptr when none).
    const std::vector<TLabAddressee>& Addressees() const { return addressees_; }
    const TLabAddressee* Addressee(const QString& rekv) const;

    // The material (D) and analysis (E) codes in kind and code order; one by
    // kind and code (nullptr when none).
    const std::vector<TLabCode>& Codes() const { return codes_; }
    const TLabCode* Code(const QString& t, const QString& kode) const;

    // The text of the sampling place STED of an addressee; empty when none.
    QString PlaceText(const QString& rekv, const QString& sted) const;

    // How the samples of a series year came to be read.
    enum class TYear { Read, Missing, Failed };
    // Reads the samples of the year `paar` (once). Missing: the table is not
    // in the folder; Failed: it cannot be read, with the reason in `error`
    // ("For gammelt datasett! Kan ikke importere!" when it lacks a field).
    TYear ReadYear(const QString& paar, QString* error = nullptr);
    // The samples of a series of a year read, in sample order.
    std::vector<const TLabSample*> SamplesOf(const TLabSeries& series) const;

    const QString& Folder() const { return folder_; }

private:
    QString folder_;
    QString labId_;
    std::vector<TLabSeries> series_;
    std::vector<TLabAddressee> addressees_;
    std::vector<TLabCode> codes_;
    QHash<QString, QString> places_;                          // REKV+STED -> TEKST
    std::map<QString, std::vector<TLabSample>> years_;        // PAAR -> rows in sample order
    std::map<QString, TYear> yearState_;
};
