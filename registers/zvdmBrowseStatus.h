// TdmBrowseStatus: the status list's module. The list shows each record with
// its addressee's name and main trade, the status as text and the officer's
// name; saves and deletes in the list keep the addressee's status as the
// record window does.
#pragma once

#include "zvdmEditStatus.h"

#include "core/RowSeeksAhead.h"

class TdmBrowseStatus : public TdmEditStatus {
    Q_OBJECT
public:
    explicit TdmBrowseStatus(QObject* owner = nullptr);
    // Creates the module with its list ordered by the approval's end
    // (NMK122) from the open, standing on the newest approval.
    void OpenOnNewestApproval();

private:
    // The addressees and officers of the rows the list is about to draw,
    // sought together ahead, then their main trades (with the server: two
    // round trips).
    TRowSeeksAhead ahead_;
};
