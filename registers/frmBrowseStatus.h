// TfrmBrowseStatus ("Status"): the status records of the businesses, over
// TdmBrowseStatus, with the business's name and the grounds of the current
// record under the grid. The main window's "Status" opens it ordered by the
// approval's end; the addressee windows embed it on their tab "Status" for
// one addressee. Its rows open TfrmEditStatus.
#pragma once

#include "framework/uFrmBrowsePanel.h"

class QLabel;
class TdmBrowseStatus;

class TfrmBrowseStatus : public TfrmBrowsePanel {
    Q_OBJECT
public:
    explicit TfrmBrowseStatus(QWidget* parent = nullptr);
    // The main window's list: ordered by the approval's end and standing on
    // the newest approval from its open.
    static TfrmBrowseStatus* ByApprovalEnd(QWidget* parent);

    TdmBrowseStatus* Module() const;
    void UpdateInfoWin() override;
    void PrepareSearchLookUp(TVxLookUp& edit) override;

private:
    enum class TOpening { Plain, ByApprovalEnd };
    TfrmBrowseStatus(QWidget* parent, TOpening opening);

    QLabel* lblVirksomhet = nullptr;
    QLabel* lblGrunnlag = nullptr;
};
