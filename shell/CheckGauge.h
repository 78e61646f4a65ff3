// TCheckGauge: the progress window of the table checks. The table-check
// library reports its caption, status line, percentage and visibility; this
// shows them in the program's own progress window.
#pragma once

#include "core/zvTableConst.h"

#include <memory>

class TfrmGauge;

class TCheckGauge : public TCheckProgress {
public:
    TCheckGauge();
    ~TCheckGauge() override;

    void caption(const QString& text) override;
    void status(const QString& text) override;
    void percent(int percent) override;
    void visible(bool shown) override;

    TfrmGauge& gauge() { return *gauge_; }

private:
    std::unique_ptr<TfrmGauge> gauge_;
};
