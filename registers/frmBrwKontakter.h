// TfrmBrwKontakter ("Kontakter"): the contact log, over TdmBrwKontakter, with
// the current entry's message under the grid; the addressee windows embed it
// on their tab "Kontakter" for one addressee. Its rows open TfrmEdtKontakter.
#pragma once

#include "framework/uFrmBrowsePanel.h"

class QPlainTextEdit;
class TdmBrwKontakter;

class TfrmBrwKontakter : public TfrmBrowsePanel {
    Q_OBJECT
public:
    explicit TfrmBrwKontakter(QWidget* parent = nullptr);

    static constexpr int kHelpContext = 2080;

    TdmBrwKontakter* Module() const;
    void UpdateInfoWin() override;

private:
    QPlainTextEdit* mmMerknad = nullptr;
};
