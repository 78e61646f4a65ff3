// TdmBrowseStatus: the status list's module. The list shows each record with
// its addressee's name and main trade, the status as text and the officer's
// name; saves and deletes in the list keep the addressee's status as the
// record window does.
#pragma once

#include "zvdmEditStatus.h"

class TdmBrowseStatus : public TdmEditStatus {
    Q_OBJECT
public:
    explicit TdmBrowseStatus(QObject* owner = nullptr);
};
