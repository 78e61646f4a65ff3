// The texts placed on reply letters: code records of kind "k" (NMK50), KODE
// the position on the letter (line and column), TEKST and DIVERSE the text,
// PLSU the font. TdmEdtSvarTekster is the record window's module, scoped to
// the kind; TdmBrwSvarTekster the list's, with the line, the column and the
// whole text.
//
// Also the events (kind "r", TdmEdtHendelser and TdmBrwHendelser): a code, a
// text and remarks.
//
// A new record gets its record id (TABID) under the semaphore record; a
// stored record keeps its id, which other records may refer to.
#pragma once

#include "core/uDataModuleSemaphor.h"

// One kind letter of NMK50: the table scoped to it, new and saved records
// stamped with it and given their record id.
class TdmEdtLabCodeKind : public TdmSemaphor {
    Q_OBJECT
public:
    zv::db::TableDataSet* tNmk50 = nullptr;
    const QString& KindLetter() const { return kind_; }

protected:
    TdmEdtLabCodeKind(QObject* owner, const QString& kind);
    void DataModuleCreate() override;

private:
    void tNmk50BeforePost(zv::db::DataSet& code);

    QString kind_;
};

class TdmEdtSvarTekster : public TdmEdtLabCodeKind {
    Q_OBJECT
public:
    explicit TdmEdtSvarTekster(QObject* owner = nullptr);
};

class TdmBrwSvarTekster : public TdmEdtSvarTekster {
    Q_OBJECT
public:
    explicit TdmBrwSvarTekster(QObject* owner = nullptr);
};

class TdmEdtHendelser : public TdmEdtLabCodeKind {
    Q_OBJECT
public:
    explicit TdmEdtHendelser(QObject* owner = nullptr);
};

class TdmBrwHendelser : public TdmEdtHendelser {
    Q_OBJECT
public:
    explicit TdmBrwHendelser(QObject* owner = nullptr);
};
