// TfrmStartup: the start-up notice shown while the start-up checks run. A
// borderless window that shows only its text, centred on the desktop.
#pragma once

#include <QWidget>

class QLabel;

class TfrmStartup : public QWidget {
    Q_OBJECT
public:
    explicit TfrmStartup(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateMask();
};
