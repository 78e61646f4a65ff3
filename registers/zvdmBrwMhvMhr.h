// TdmBrowseNmkRap and TdmBrwMhvMhr: the data modules of an inspection's
// document list. TdmBrowseNmkRap keeps the older report table NMKRAP and the
// archive cards (NMK01 by the journal key); TdmBrwMhvMhr is the same over
// the inspection documents NMKMHR. Each row shows the journal year and
// number of its card and the document's title.
#pragma once

#include "core/uDataModule.h"

#include <QDate>
#include <QStringList>

class TdmBrowseNmkRap : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmBrowseNmkRap(QObject* owner = nullptr, const QString& tableName = QStringLiteral("NMKRAP.DBF"),
                             const QString& indexName = QStringLiteral("NMKRAP"));

    zv::db::TableDataSet* tNmkRap = nullptr;   // the document rows
    zv::db::TableDataSet* tNmk01 = nullptr;    // archive cards by NMK011

    // The caption of the module's questions.
    QString Caption = QStringLiteral("Tilsynsrapporter");

    static QStringList Columns();
    // Moves tNmk01 to the card of the current row; false when it is gone.
    bool FindCard();
    // The current row's document file (the card's main document); empty
    // when the card is gone.
    QString DocumentFile();
    // Whether the card tNmk01 stands on is the journal's last card.
    bool CardIsLast();
    // Whether attachments, copies or circulars still refer to that card.
    bool CardIsReferenced();
};

class TdmBrwMhvMhr : public TdmBrowseNmkRap {
    Q_OBJECT
public:
    explicit TdmBrwMhvMhr(QObject* owner = nullptr);
};
