// TfrmBrowsePanel: the list window with a panel under the grid for the
// subclass's detail controls. A sub-list never shows the panel.
#pragma once

#include "uFrmBrowse.h"

class QSplitter;

class TfrmBrowsePanel : public TfrmBrowse {
    Q_OBJECT
public:
    explicit TfrmBrowsePanel(QWidget* parent = nullptr);

    QSplitter* Splitter1 = nullptr;
    QWidget* panelUnder = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormPaint();
};
