// TfrmInfoWin: the details window of a list: a borderless panel that its
// subclass fills with the details of the list's current row.
#pragma once

#include <QFrame>

class TfrmInfoWin : public QWidget {
    Q_OBJECT
public:
    explicit TfrmInfoWin(QWidget* parent = nullptr);

    QFrame* PnlInfo = nullptr;
};
