// For tests: a user's pick in a look-up's find dialog.
#pragma once

#include "WhenShown.h"

#include "framework/VxLookDlg.h"

#include <gtest/gtest.h>

// The action of a user who searches `text` in the find dialog's order
// `order` and takes the row found.
inline WhenShown::Action PickInFindDialog(const QString& order, const QString& text)
{
    return [order, text](QWidget* w) {
        auto* dlg = qobject_cast<TfrmLookDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->SelectOrder(order);
        dlg->Search(text);
        dlg->accept();
    };
}
