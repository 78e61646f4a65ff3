// TPrintProgress: the progress window of a long print or PDF, the same for
// the named reports, the reply letters and the HTML preview. It shows once the
// work has run for half a second, with "Skriver ut side n av m" (or the text
// the work reports) and "Avbryt", which the work sees at its next report. The
// busy cursor stands until the window shows or the work is done. The window
// is application-modal while it shows, so nothing else starts meanwhile.
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <chrono>
#include <memory>

class TfrmGauge;

class TPrintProgress {
public:
    TPrintProgress();
    ~TPrintProgress();
    TPrintProgress(const TPrintProgress&) = delete;
    TPrintProgress& operator=(const TPrintProgress&) = delete;

    // The printing libraries' callback: `context` is a TPrintProgress.
    // Returns 1 to go on, 0 to stop.
    static int Handler(int percent, const char* text, void* context);

    // `percent` done (negative: not known yet) with `text`; false once the
    // user has asked to stop. 100 closes the window.
    bool Report(int percent, const QString& text);
    bool Cancelled() const;

    // How long work runs before the window shows (half a second; tests
    // shorten it).
    static void SetShowDelay(std::chrono::milliseconds delay);

private:
    void RestoreCursor();

    QElapsedTimer started_;
    QElapsedTimer events_;
    std::unique_ptr<TfrmGauge> gauge_;
    bool cursor_ = true;
};
