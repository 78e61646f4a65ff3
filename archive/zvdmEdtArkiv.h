// TdmEdtArkiv: the data module of the archive card window. It carries the
// card table NMK01 and the tables that hang on a card (the addressee's fixed
// copy-to addressees, cases, copies, attachments, circular-letter
// recipients), and applies the rules every store of a card follows:
//
//   - VIRID is copied from the addressee register on every store;
//   - a new card gets its journal year and number (JournalNumberRule);
//   - a card of a case without a document number gets the next one of that
//     case, and a card moved to another case gets a new one there;
//   - a card stored in status "B" that answers a post-journal entry closes
//     that entry (status "B", status date today).
//
// Numbers are taken under the semaphore record, held until the card is on
// file: a refused semaphore aborts the post and nothing is stored.
#pragma once

#include "core/uDataModuleSemaphor.h"

#include <QString>
#include <QStringList>

class TdmEdtArkiv : public TdmSemaphor {
    Q_OBJECT
public:
    explicit TdmEdtArkiv(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmk01 = nullptr;          // the cards, journal order
    zv::db::TableDataSet* tNMK55 = nullptr;          // fixed copy-to addressees of the card's REKV
    zv::db::TableDataSet* tNmksak = nullptr;         // cases
    zv::db::TableDataSet* tNmkKopi = nullptr;        // copy recipients of the card
    zv::db::TableDataSet* tNmkVedl = nullptr;        // attachments of the card
    zv::db::TableDataSet* tNMkRskrv = nullptr;       // circular-letter recipients by post
    zv::db::TableDataSet* tNMKRskrvMail = nullptr;   // and by e-mail

    // Whether a new card that opens a new year greets the user (the card
    // window: yes; a writer working unattended: no).
    bool GreetNewYear = true;

    // The next document number within the case of the current card of
    // tNmk01, right-aligned to three characters ("  1" for the first card of
    // a case); empty when the card belongs to no case. Taken under the
    // semaphore, which stays held until the card is written (throws Abort
    // when the user gives it up). Throws TZvError "Kunne ikke tildele nytt
    // DocNo (TdmEdtArkiv.NewDocNo)" when the cards cannot be read.
    void NewDocNo(QString& DocNo);

    // The text of the computed field HeltJnr: JRNLNR + "/" + AAR.
    static QString HeltJnrText(const QString& jrnlnr, const QString& aar);

    // The rows that hang on a card by its journal key: a card is not deleted
    // while it has copy recipients, attachments or circular-letter
    // recipients, and its number is not given to a new card while they or an
    // inspection's document row still name it.
    static QStringList CardRows();
    static QStringList CardKeyReferences();

    // Only the card itself is checked for its rows before a delete.
    void TableBeforeDelete(zv::db::TableDataSet& table) override;

protected:
    void DataModuleCreate() override;

private:
    void DeclareFields();
    void tNmk01BeforePost(zv::db::DataSet& card);
    void tNmk01AfterPost(zv::db::DataSet& card);
    void tNMK55CalcFields(zv::db::DataSet& row);
    void CopyVirid(zv::db::DataSet& card);
    void NumberWithinCase(zv::db::DataSet& card);
    void CloseEarlierEntry(zv::db::DataSet& card);
    void FollowCard();
    QString CaseOf(const zv::db::DataSet& card) const;

    // SAKAAR+SAKNR of the card when its edit began.
    QString caseAtEdit_;
};
