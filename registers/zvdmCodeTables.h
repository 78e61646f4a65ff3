// The data modules of the small code tables: the registers of one kind
// letter of the code table NMK50 (geographic places, chains, miscellaneous
// texts, the first two digits of addressee codes, projects, sample takers,
// examinations, archive class codes, text macros), the countries (NMKLAND),
// the postcodes and the municipalities (NMK52).
//
// A new code record gets its record id (TABID), and a new or changed code is
// tested against the kind's other records (the code table's key rules),
// while the semaphore record is held, so two workstations never store the
// same kind and code or the same id; a refused semaphore aborts the post and
// the record stays in its edit.
#pragma once

#include "core/uDataModuleSemaphor.h"

// The records of one kind letter of NMK50, scoped to that kind.
class TdmEdtCodeKind : public TdmSemaphor {
    Q_OBJECT
public:
    zv::db::TableDataSet* tNmk50 = nullptr;      // NMK50 by T+KODE
    zv::db::TableDataSet* CheckTable = nullptr;  // read-only, for the macro numbering

    const QString& Kind() const { return kind_; }
    void SetKind(const QString& kind);

    // What a register of one kind asks of its records.
    struct TRules {
        QString Kind;
        bool TabId = true;           // a new record gets a TABID
        bool LockEveryPost = false;  // the semaphore is taken for a change too
        QString DuplicateText = QStringLiteral("Koden som du vil bruke finnes allerede.");
        QString DuplicateCaption = QStringLiteral("Kode...");
    };
protected:
    TdmEdtCodeKind(QObject* owner, const TRules& rules);
    void DataModuleCreate() override;
    virtual void BeforePost(zv::db::DataSet& code);
    std::pair<QString, QString> TakenKeyMessage(const zv::db::TableDataSet& table, const QString& code) override;

private:
    // The window shows the records of its own kind only, never the users or
    // the office's settings that share the table.
    void Scope();
    // The table's scope keeps to the kind's records (it may be narrower).
    bool ScopedWithinKind() const;

    TRules rules_;
    QString kind_;
};

// "Geografiske steder" (kind F): PLSU holds the zone.
class TdmEdtGeo : public TdmEdtCodeKind {
    Q_OBJECT
public:
    explicit TdmEdtGeo(QObject* owner = nullptr);
};

// "Kjede" (kind w).
class TdmEdtKjede : public TdmEdtCodeKind {
    Q_OBJECT
public:
    explicit TdmEdtKjede(QObject* owner = nullptr);
};

// "Diverse tekster" (kind N).
class TdmEdtDivTekster : public TdmEdtCodeKind {
    Q_OBJECT
public:
    explicit TdmEdtDivTekster(QObject* owner = nullptr);
};

// "Første 2 siffer i REKV-kode" (kind A).
class TdmEdtOneTwo : public TdmEdtCodeKind {
    Q_OBJECT
public:
    explicit TdmEdtOneTwo(QObject* owner = nullptr);
};

// Projects (kind L) and sample takers (kind W): the semaphore is held during
// every post.
class TdmEdtProsjekt : public TdmEdtCodeKind {
    Q_OBJECT
public:
    explicit TdmEdtProsjekt(QObject* owner = nullptr);
};

// "Undersøkelser" (kind H): a new examination gets no TABID.
class TdmEdtMhvTabMhd : public TdmEdtCodeKind {
    Q_OBJECT
public:
    explicit TdmEdtMhvTabMhd(QObject* owner = nullptr);
};

// Archive class codes (kinds a, b, c and M): the kind is the one the window
// was opened on.
class TdmEdtKoder : public TdmEdtCodeKind {
    Q_OBJECT
public:
    explicit TdmEdtKoder(QObject* owner = nullptr);
};

// Analyses (kind E): no new records here; a code changed to one another
// analysis has is refused.
class TdmEdtAnalyse : public TdmEdtCodeKind {
    Q_OBJECT
public:
    explicit TdmEdtAnalyse(QObject* owner = nullptr);
};

// Text macros (kind N, codes "M" + one character): every post, new or
// changed, numbers the macro after the last one, so a changed macro moves to
// the end of the list.
class TdmEdtMakro : public TdmEdtCodeKind {
    Q_OBJECT
public:
    explicit TdmEdtMakro(QObject* owner = nullptr);

protected:
    void DataModuleCreate() override;
    void BeforePost(zv::db::DataSet& code) override;

private:
    QString LastMacroCode();
};

// Countries (NMKLAND); a new country is written under the semaphore.
class TdmEdtLand : public TdmSemaphor {
    Q_OBJECT
public:
    explicit TdmEdtLand(QObject* owner = nullptr);
    zv::db::TableDataSet* tNmkLand = nullptr;

private:
    void BeforePost(zv::db::DataSet& land);
};

// Postcodes (NMK52).
class TdmEdtPostnr : public TdmSemaphor {
    Q_OBJECT
public:
    explicit TdmEdtPostnr(QObject* owner = nullptr);
    zv::db::TableDataSet* tNmk52 = nullptr;

    // POSTNR and then KOMMUNENR are four digits each.
    bool FieldsValid();

protected:
    std::pair<QString, QString> TakenKeyMessage(const zv::db::TableDataSet& table, const QString& code) override;

private:
    void BeforePost(zv::db::DataSet& post);
};

// Municipalities: NMK52 in the order of the municipality numbers, one row a
// municipality. A saved name is written into every postcode of the
// municipality; a municipality is never deleted.
class TdmEdtKommune : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmEdtKommune(QObject* owner = nullptr);
    zv::db::TableDataSet* tNmk52 = nullptr;
    zv::db::TableDataSet* SyncTable = nullptr;

private:
    void BeforePost(zv::db::DataSet& kommune);
    void AfterPost();
    void BeforeDelete();

    QString saving_;
};
