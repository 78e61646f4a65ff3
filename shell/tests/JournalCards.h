// Tests of the archive's card window on a copy of the demo folder: the card
// opened as a user opens it, from the journal list of the main window.
#pragma once

#include "DemoProgram.h"

#include "archive/zvBrwArkivMain.h"
#include "archive/zvEdtArkiv.h"

#include "db/TableDataSet.h"

namespace zv::test {

class JournalCards : public DemoProgram {
protected:
    // The card window, active, on the journal's card whose title begins
    // with `title`: "Journal" on the archive page, the row found, then
    // opened as Enter opens it.
    TfrmEdtArkiv* openCard(const char* title)
    {
        click("acArkiv");
        auto* journal = shownList<TfrmBrwArkivMain>();
        if (!journal) return nullptr;
        zv::db::LocateOptions partly;
        partly.partialKey = true;
        EXPECT_TRUE(journal->ListTable()->locate({QStringLiteral("OVERSKRIFT")}, {QString::fromUtf8(title)}, partly))
            << title;
        journal->FollowCurrentRow();
        journal->OpenRow();
        auto* card = qobject_cast<TfrmEdtArkiv*>(journal->EditForm.data());
        EXPECT_NE(card, nullptr);
        if (card) {
            EXPECT_TRUE(Activate(card));
        }
        return card;
    }
};

} // namespace zv::test
