// Changing an addressee's code REKV everywhere it is stored, or merging one
// addressee into another (every reference, by code and by internal id,
// moves to the other, and the old addressee goes).
//
// The change is all or nothing as far as the tables allow: every table is
// opened and every record to be changed is found and locked before the
// first one is written; a table that cannot be opened or a record another
// station holds leaves everything as it was, and says which. Tables without
// an order on the field are searched through a temporary order that lives
// in this process only. Should a write fail half-way, the records already
// written get their old values back.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct TCodeChangeRow {
    QString file;    // "NMK01.DBF"
    QString field;   // "REKV"
    int count = 0;   // records changed
};

struct TCodeChangeOutcome {
    bool done = false;
    QString message;   // why nothing was changed (done false)
    std::vector<TCodeChangeRow> rows;
};

class TAdrCodeChange {
public:
    // `dataPath`: the data folder the tables are in.
    explicit TAdrCodeChange(QString dataPath);

    // Called after each table is done: (tables done, tables in all).
    std::function<void(int done, int total)> Progress;
    // Called after each record written in the current table: (records
    // done, records to write in that table).
    std::function<void(int done, int total)> RecordProgress;

    // `oldCode` and `newCode` as typed (six characters; upper case is the
    // caller's). A merge needs both addressees; a change needs `newCode`
    // free.
    TCodeChangeOutcome Run(const QString& oldCode, const QString& newCode, bool merge);

    // Every reference the run rewrites, as "FILE;FIELD": by code, then by
    // internal id (for a merge).
    static QStringList CodeReferences();
    static QStringList IdReferences();

private:
    QString dataPath_;
};
