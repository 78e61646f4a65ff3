// TPrintProgress: the progress window of a long print or PDF, the same for
// the named reports, the reply letters and the HTML preview. It shows once the
// work has run for half a second, with "Skriver ut side n av m" (or the text
// the work reports) and "Avbryt", which the work sees at its next report. The
// busy cursor stands until the window shows or the work is done. The window
// is application-modal while it shows, so nothing else starts meanwhile.
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>

class TfrmGauge;

class TPrintProgress {
public:
    // `title`: the window's caption ("Utskrift" for a print).
    explicit TPrintProgress(const QString& title = QStringLiteral("Utskrift"));
    ~TPrintProgress();
    TPrintProgress(const TPrintProgress&) = delete;
    TPrintProgress& operator=(const TPrintProgress&) = delete;

    // The printing libraries' callback: `context` is a TPrintProgress.
    // Returns 1 to go on, 0 to stop.
    static int Handler(int percent, const char* text, void* context);

    // `percent` done (negative: not known yet) with `text`; false once the
    // user has asked to stop. 100 closes the window.
    bool Report(int percent, const QString& text);
    // The window's caption from now on (a work that goes on into another,
    // such as a list's page read into its preview).
    void SetTitle(const QString& title);
    bool Cancelled() const;

    // Runs `work` on a thread of its own while this one keeps the window
    // going with what `status` says (percent, negative while not known, and
    // text; asked here, so `work` must hand it over thread-safely), "Avbryt"
    // answered: a step that takes long in one piece, such as laying out a
    // long page, stops nothing else. "Avbryt" sets the flag `work` looks at
    // between its steps; the call returns once `work` is done, false when it
    // was stopped. An exception of `work` is thrown again here.
    bool RunAside(const std::function<std::pair<int, QString>()>& status,
                  const std::function<void(const std::atomic<bool>& stop)>& work);

    // The same for work that may be left behind: "Avbryt" returns false at
    // once while the work has not yet claimed the caller, and the work ends
    // on its own at its next look at the flag. The work calls `claim` before
    // it touches anything the caller owns; false means it was left and must
    // end without touching it. Until it claims, it must own all it uses.
    // Once it has claimed, the call waits for it as RunAside does.
    using Claim = std::function<bool()>;
    bool RunLeavable(const std::function<std::pair<int, QString>()>& status,
                     const std::function<void(const std::atomic<bool>& stop, const Claim& claim)>& work);
    // Waits until every work left behind has ended (the program waits for
    // them before it closes, as tests do).
    static void WaitForLeftWork();
    // How many works left behind are still running.
    static int LeftWork();

    // How long work runs before the window shows (half a second; tests
    // shorten it).
    static void SetShowDelay(std::chrono::milliseconds delay);

private:
    void RestoreCursor();

    QString title_;
    QElapsedTimer started_;
    QElapsedTimer events_;
    std::unique_ptr<TfrmGauge> gauge_;
    bool cursor_ = true;
};
