// TdmEdtTsnLabAnalyser: the data module of the analysis record window, and
// the base of the analysis list's module. It carries the analyses of the
// samples (NMK241) with the tables an analysis refers to, and applies the
// rules every store of an analysis follows:
//
//   - an analysis that names no sample is refused;
//   - a new analysis gets its row id and its place within its sample (the
//     next after the sample's last) under the semaphore, held until the row
//     is on file; a refused semaphore aborts the post;
//   - an analysis stored with an answer gets the answer's display form as
//     its result, today as its date and the user as the one who entered it;
//   - decimal commas in an answer or a result are stored as points;
//   - an analysis without a unit gets the unit of its analysis code.
//
// It also checks a result against the limit values of NMK66 (LabLimits.h).
#pragma once

#include "LabLimits.h"

#include "core/uDataModuleSemaphor.h"

#include <QChar>
#include <QDate>
#include <QString>

#include <map>
#include <optional>
#include <vector>

class TdmEdtTsnLabAnalyser : public TdmSemaphor {
    Q_OBJECT
public:
    explicit TdmEdtTsnLabAnalyser(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmk241 = nullptr;    // the analyses, by USID
    zv::db::TableDataSet* tNmk24 = nullptr;     // the samples, by PRVID
    zv::db::TableDataSet* tNMk50 = nullptr;     // code table by TABID (materials)
    zv::db::TableDataSet* tAnalyser = nullptr;  // code table by TABID (analyses)
    zv::db::TableDataSet* tKoder = nullptr;     // code table by T+KODE
    zv::db::TableDataSet* tNMk66 = nullptr;     // limit values
    zv::db::TableDataSet* tNMkk50 = nullptr;    // the laboratory's code mapping, by LABID+FRAID

    // The norm text found by the last limit check.
    QString LastNorm;

    // The mark of `Value` for a sample of material code `MaterialCode` taken
    // on `SampleDate` (invalid: no date) analysed for `AnalysisCode`: "*"
    // outside the acceptable values, "!" outside the normal values, " "
    // otherwise or when no limit applies. Sets LastNorm.
    QChar CheckLimits(const QString& MaterialCode, const QString& AnalysisCode, const QDate& SampleDate,
                      double Value);

    // The limit check of the current analysis row: its sample's material and
    // date, its analysis and its result read as a number. No mark and no norm
    // when any of them cannot be read.
    QChar CheckRowLimits();

    // Reads the limit rows again, all at once, for the checks that follow
    // (a table the server holds; each check of a table of this folder seeks
    // its own rows). A screen of analyses about to be checked calls it.
    void ReadLimitRows();

    // The laboratory's own view of the current analysis: its analysis as the
    // laboratory knows it; empty for an analysis that did not come from a
    // laboratory.
    void LabAnalysisText(QString& Text);

    // The edit mask of answers to the current row's analysis.
    QString CurrentAnswerMask();
    // The number format of the current row's analysis ("" for none).
    QString CurrentAnswerFormat();

    // Gives sample `prvid` a row for each analysis of `analysisIds` (record
    // ids of analysis codes; blank ones skipped), in that order, each with
    // the unit of its code and numbered as every new analysis is. An
    // analysis the sample has already is named to the user ("Du kan bare ha
    // ... registrert én gang pr. prøve!") and skipped. The number of rows
    // made. Throws TZvError "Kunne ikke lagre oppsettet!..." when a row
    // cannot be stored; the rows before it stay.
    int AddSetupAnalyses(const QString& prvid, const QStringList& analysisIds);

protected:
    void DataModuleCreate() override;

private:
    void tNmk241BeforePost(zv::db::DataSet& row);
    void NumberNewRow(zv::db::DataSet& row);
    void DeclareAnalysisTexts();

    QString answerAsRead_;
    // The limit rows of a table the server holds by key (LimitKeys()),
    // newest first, as last read.
    std::optional<std::map<QString, std::vector<TLimitRow>>> limitRows_;
};
