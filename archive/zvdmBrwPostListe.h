// TdmBrwPostListe: the data module of the post list. Its card table (the
// journal NMK01 in journal order) carries the texts each card's panel shows,
// worked out as the list reads the card: the case and journal numbers, the
// codes, the addressee or, in the public mode, the legal grounds of an
// exempted card, the status text, the trade, the copies.
#pragma once

#include "PostListRules.h"

#include "core/uDataModule.h"

namespace zv::db {
class DataSet;
class TableDataSet;
} // namespace zv::db

class TdmBrwPostListe : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmBrwPostListe(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmk01 = nullptr;
    // The mode the texts are worked out in (the list copies its own before
    // it draws).
    bool PublicList = false;

    // The current card with its texts.
    PostList::TCard Card() const;
    // The addressee register's texts, through the lookup module.
    static PostList::TAddresseeTexts Addressees();

private:
    void tNmk01CalcFields(zv::db::DataSet& card);
};
