// A clock that stands still until told otherwise (tests).
#pragma once

#include "Clock.h"

namespace zv::sys {

class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime now) : now_(std::move(now)) {}
    explicit FixedClock(QDate date, QTime time = QTime(12, 0)) : now_(date, time) {}

    QDateTime now() const override { return now_; }
    void set(const QDateTime& now) { now_ = now; }
    void advanceSeconds(qint64 seconds) { now_ = now_.addSecs(seconds); }
    void advanceDays(qint64 days) { now_ = now_.addDays(days); }

private:
    QDateTime now_;
};

} // namespace zv::sys
