// TDateField: a date edit of the form "dd.mm.åååå" with its calendar, for the
// search panels that ask for a date. It takes the date as it is typed: a
// digit overwrites the part of the date the cursor stands in (the day, the
// month or the year), wherever a click or the keyboard left the cursor, and
// a part that is full moves on to the next by itself. The separator typed
// after a part that moved on by itself is taken as that move ("31.01.2024"
// and "31012024" give the same date); typed elsewhere it moves on, as ever.
#pragma once

#include <QDateEdit>

class TDateField : public QDateEdit {
    Q_OBJECT
public:
    explicit TDateField(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The part just filled moved the cursor on: its separator is spent.
    bool movedOn_ = false;
};
