// TdmOverforing: the tables of the transfer of answered series. It finds the
// series that still have samples in work (NMK21), copies a series' samples
// into the year's sample table NMK20<yy> and reads every copy back before
// the samples may leave NMK21, changes the series' status, and files a reply
// letter as an outgoing archive card (NMK01) whose PDF is written before the
// card is stored, so no card is ever on file without its letter.
#pragma once

#include "core/uDataModuleSemaphor.h"

#include <QByteArray>
#include <QDate>

#include <vector>

class TdmLabInvoiceLines;
class TWriteUndo;

// One series in work, as the query gives it.
struct TTransferSeries {
    QString PkSerie, Paar, Jrnlnr, Besvart;
    QDate SvarDato;
    QString Svarbrev;
    int AntSvar = 0;
    QString Faktura, Rekv, Kunde, FaktAddr, AdrFakt;

    // PAAR + "/" + JRNLNR as stored: how the log names the series.
    QString Label() const { return Paar + QLatin1Char('/') + Jrnlnr; }
    // The first character of BESVART (" " when blank).
    QString Status() const { return Besvart.isEmpty() ? QStringLiteral(" ") : Besvart.left(1); }
};

// An archive card filed for a reply letter.
struct TFiledLetter {
    QString Aar, Jrnlnr, PdfPath;
};

class TdmOverforing : public TdmSemaphor {
    Q_OBJECT
public:
    explicit TdmOverforing(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmkjr = nullptr;     // by PK_SERIE
    zv::db::TableDataSet* tNmkjrNr = nullptr;   // by year and number
    zv::db::TableDataSet* tNmkadr = nullptr;
    zv::db::TableDataSet* tNmk21 = nullptr;
    zv::db::TableDataSet* tNmk01 = nullptr;
    zv::db::TableDataSet* tAarsfil = nullptr;
    TdmLabInvoiceLines* InvoiceLines = nullptr;

    // The series that have samples in NMK21, by year and number, with the
    // invoice addressee of each series' addressee.
    std::vector<TTransferSeries> SeriesInWork();
    // Why the samples of the series in work cannot go to their years'
    // tables: a year's table (or one of its files) that cannot be written,
    // or a data folder that cannot take a new one. Empty when they can. A
    // run checks it before it writes anything.
    QString YearTablesRefusal(const std::vector<TTransferSeries>& series);
    // Every analysis of the series' samples in NMK21 has its answer.
    bool SeriesAnswered(const TTransferSeries& series);
    // BESVART of the series on file; " " when the series is gone.
    QString CurrentSeriesStatus(const QString& pkSerie);
    // BESVART := status (SVARDATO cleared for "U"), logged as a change, read
    // back. Throws TZvError when the series is gone or the status not stored.
    void SetSeriesStatus(const QString& pkSerie, const QString& status, TWriteUndo* undo = nullptr);
    // Locks the series' row in NMKJR for the time of its transfer, so no
    // other station holds it when its status is written; the record number
    // to unlock. Throws TZvError when the series is gone or locked.
    uint32_t LockSeries(const QString& pkSerie);
    void UnlockSeries(uint32_t recno);
    // Whether a letter filed today could be written: the document area is
    // set and reachable, and this month's folder of letters is there (made
    // when missing) and takes a file. Throws TZvError saying why not.
    void CheckLetterFolder();
    // Copies (or copies again) every sample of the series from NMK21 into
    // NMK20<PAAR>, then reads each copy back. Returns the number of samples.
    // Throws TZvError, naming the sample, when a copy is missing or differs.
    int CopySamplesToYear(const TTransferSeries& series, TWriteUndo* undo = nullptr);
    // Deletes the series' samples from NMK21. Call only after
    // CopySamplesToYear succeeded for the series.
    void RemoveSamplesFromWork(const TTransferSeries& series);
    // Files `pdf` as the series' outgoing archive card ("ANALYSERAPPORT", or
    // "MIDL. ANALYSERAPPORT" when temporary) by the user `saksbeh`. The PDF
    // is written to the card's document path before the card is stored;
    // when it cannot be, nothing is filed and TZvError says why.
    TFiledLetter FileReplyLetter(const TTransferSeries& series, const QByteArray& pdf, bool temporary,
                                 const QString& saksbeh, TWriteUndo* undo = nullptr);

protected:
    void DataModuleCreate() override;

private:
    void ScopeToSeries(const TTransferSeries& series);
    void OpenYearTable(const QString& paar);
    void tNmk01BeforePost(zv::db::DataSet& card);

    QByteArray pendingPdf_;
    QString pendingPath_;
};
