// TdmEdtArbList: the data module of the work-list window. Besides the
// definitions it carries the definition's list table ("NMKARB" + code, in
// the data folder, NMKARB's layout), the samples in work (NMK21 under
// PRVNR), the series (NMKJR1), the addressees and the code table.
//
// A list table is named from the definition's code, so the code is checked
// to give a plain table name of the data folder before any table is opened,
// made or emptied under that name (WorkListTableName).
//
// "&Lag ny liste" rebuilds the list completely: only while no other
// workstation has the list table open, which it then holds in exclusive use
// until the list is written. A result typed into the grid goes into the list
// row and into the sample's answer in the samples in work, each record
// written under its record lock.
#pragma once

#include "zvdmBrwArbList.h"

#include "WorkListRules.h"

#include <QString>

#include <array>
#include <vector>

// A row of a list table as the grid shows it.
struct TWorkListRow {
    uint32_t RecNo = 0;
    QString Paar, JrnlNr, PrvNr, ParNr, Referanse;
    std::array<QString, kWorkListColumns> Arb;
    std::array<QString, kWorkListColumns> Srv;
    // PAAR + JRNLNR + PRVNR + PARNR as stored: the sample row the row stands for.
    QString SampleKey() const;
};

class TdmEdtArbList : public TdmBrwArbList {
    Q_OBJECT
public:
    explicit TdmEdtArbList(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmkArb = nullptr;   // the list table, opened by OpenList
    zv::db::TableDataSet* tNmk21 = nullptr;    // the samples in work, PRVNR
    zv::db::TableDataSet* tNmkjr = nullptr;    // the series, NMKJR1
    zv::db::TableDataSet* tNmkAdr = nullptr;   // the addressees, NMKADR (REKV)
    zv::db::TableDataSet* tNmk50 = nullptr;    // the code table, NMK50 (T+KODE)
    zv::db::TableDataSet* tFind = nullptr;     // a second cursor on the definitions

    // Opens the current definition's list table; false (closed) when the code
    // names no table or the data folder has no such table yet.
    bool OpenList();
    // The rows of the open list table in record order.
    std::vector<TWorkListRow> ListRows();
    // The column titles of the current definition (empty where the analysis
    // is blank or not in the code table).
    std::array<QString, kWorkListColumns> ColumnTitles();
    // The analysis codes of the current definition, ARB11..ARB15 as stored.
    std::array<QString, kWorkListColumns> DefinitionCodes() const;
    // The columns whose list rows were made for other analyses than the
    // definition now has (WorkListStaleColumns), and the message that says
    // so ("" when the list is the definition's).
    std::vector<int> StaleColumns(const std::vector<TWorkListRow>& rows) const;
    QString StaleText(const std::vector<TWorkListRow>& rows) const;

    // Rebuilds the list of the current definition from the samples in work;
    // the number of rows. Throws TZvError with the message for the user: a
    // code that names no table, a list table in use at another workstation
    // ("Arbeidslisten er i bruk av noen andre!"), a table that cannot be made.
    int BuildList();

    // Writes `value` as the result of column `column` (1-5) of the list row
    // `row`: into SRV1<column> of that row and into the answer of the
    // sample's analysis the definition has in that column. False with
    // `error` set when the row was made for another analysis than the
    // definition's, the sample has left the samples in work ("Fant ikke
    // denne posten i NMK21") or a record is held by another workstation;
    // nothing is written then.
    bool SetResult(const TWorkListRow& row, int column, const QString& value, QString& error);

    // Whether another definition than record `ownRecNo` has the code `kode`
    // (trailing blanks ignored): two definitions would share one list.
    bool CodeInUse(const QString& kode, uint32_t ownRecNo);
    // Whether the samples in work hold the sample row `key` (PAAR + JRNLNR +
    // PRVNR + PARNR as stored).
    bool HasSample(const QString& key);

    // The definition's own list is closed before it is deleted with it.
    void TableBeforeDelete(zv::db::TableDataSet& table) override;

private:
    QString Definition(const char* field) const;
    QString SeriesReference();
    void CreateListTable(const QString& file);
};
