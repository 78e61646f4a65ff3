// TdmBrwVedlegg: the data module of a card's attachment list: the rows of
// NMKVEDL (one per file in the card's attachment archive) with the date, the
// file's name and its title or remark as the list's columns.
#pragma once

#include "core/uDataModule.h"

class TdmBrwVedlegg : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmBrwVedlegg(QObject* owner = nullptr);

    zv::db::TableDataSet* tNMkVedl = nullptr;

    // The list's columns in order.
    static QStringList Columns();
};
