// TfrmSplash: the window shown while the program starts: the program's
// title, a status line the start-up updates and a running bar. No border,
// hour-glass cursor, centred on the desktop, freed when it closes.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);

    // Shows the status text at once.
    void SetStatus(const QString& text);

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QProgressBar* Animate1 = nullptr;
};
