/*
 * Drives the progress window of a print. A TPrintProgress sets the busy cursor when it is built.
 * Each Report either waits out the show delay or creates the application-modal gauge, updates its
 * bar and text, and pumps events. RunLeavable runs a work on a QThread and polls it every 10 ms,
 * feeding its status into Report and turning the gauge's cancel into the shared stop flag. A work
 * left unclaimed after a stop is counted in a process-wide tally, which WaitForLeftWork and
 * application quit wait on.
 */
#include "PrintProgress.h"

#include "uGauge.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <condition_variable>
#include <exception>
#include <mutex>

namespace {

// Shared by every instance; Report compares the time since construction with it before it creates
// the window.
std::chrono::milliseconds g_showDelay{500};

// The works left behind by "Avbryt" that have not ended yet.
struct LeftWorks {
    std::mutex mutex;
    std::condition_variable ended;
    // Raised by RunLeavable when it leaves a work and lowered by that work's thread when it ends;
    // WaitForLeftWork waits for zero.
    int running = 0;
};

LeftWorks& leftWorks()
{
    // Never destroyed: a left work may end while the program closes.
    static LeftWorks* works = new LeftWorks;
    return *works;
}

} // namespace

void TPrintProgress::WaitForLeftWork()
{
    LeftWorks& works = leftWorks();
    std::unique_lock<std::mutex> lock(works.mutex);
    works.ended.wait(lock, [&] { return works.running == 0; });
}

int TPrintProgress::LeftWork()
{
    LeftWorks& works = leftWorks();
    std::lock_guard<std::mutex> lock(works.mutex);
    return works.running;
}

bool TPrintProgress::RunLeavable(const std::function<std::pair<int, QString>()>& status,
                                 const std::function<void(const std::atomic<bool>& stop, const Claim& claim)>& work)
{
    // What the work and this thread share; it lives as long as either needs it.
    struct Shared {
        std::atomic<bool> stop{false};
        std::mutex mutex;
        std::condition_variable changed;
        // Claimed and left exclude each other: both are set under the mutex, a claim is refused
        // once left is set, and the poll loop leaves only while claimed is false.
        bool claimed = false;
        bool left = false;
        bool done = false;
        std::exception_ptr failure;
    };
    const auto shared = std::make_shared<Shared>();
    // A QThread, not a bare one: the page's layout starts timers of its own.
    QThread* thread = QThread::create([shared, work] {
        const Claim claim = [&shared] {
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (shared->left) return false;
            shared->claimed = true;
            return true;
        };
        // The exception is caught here so that it can cross threads; the caller rethrows it after
        // the join.
        std::exception_ptr failure;
        try {
            work(shared->stop, claim);
        } catch (...) {
            failure = std::current_exception();
        }
        bool left = false;
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->failure = failure;
            shared->done = true;
            // Read under the same lock that sets done, so the tally is lowered only for a work the
            // poll loop actually counted as left.
            left = shared->left;
        }
        shared->changed.notify_all();
        if (left) {
            LeftWorks& works = leftWorks();
            {
                std::lock_guard<std::mutex> lock(works.mutex);
                --works.running;
            }
            works.ended.notify_all();
        }
    });
    thread->start();
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(shared->mutex);
            if (shared->done) break;
            // Leaving is chosen only when stop is set and the work has not claimed; once it has
            // claimed, the loop keeps polling until done.
            if (shared->stop && !shared->claimed) {
                // Nothing of ours is touched yet: the work is left to end on
                // its own, and the user has the program back at once.
                shared->left = true;
                {
                    LeftWorks& works = leftWorks();
                    std::lock_guard<std::mutex> count(works.mutex);
                    ++works.running;
                }
                lock.unlock();
                // The thread's object goes when the thread has ended.
                QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
                // A thread that finished before the connection will not emit finished again, so
                // its deletion is queued directly.
                if (thread->isFinished()) thread->deleteLater();
                // Connected once per process, so that at quit the program blocks until every left
                // work has ended.
                static const bool waitAtQuit = [] {
                    if (QCoreApplication* app = QCoreApplication::instance())
                        QObject::connect(app, &QCoreApplication::aboutToQuit, [] { WaitForLeftWork(); });
                    return true;
                }();
                (void)waitAtQuit;
                Report(100, QString());
                return false;
            }
        }
        const auto [percent, text] = status();
        // After a stop, the bar turns indeterminate with the stopping text. Otherwise the percent
        // is capped at 99, so a status of 100 cannot close the window before the work is done. A
        // false Report sets stop.
        if (!Report(shared->stop ? -1 : std::min(percent, 99), shared->stop ? QStringLiteral("Avbryter...") : text))
            shared->stop = true;
        // Events are pumped only while the window shows, so that its cancel button can be clicked.
        if (gauge_ && gauge_->isVisible())
            QApplication::processEvents();
        if (gauge_ && gauge_->Cancelled)
            shared->stop = true;
        std::unique_lock<std::mutex> lock(shared->mutex);
        shared->changed.wait_for(lock, std::chrono::milliseconds(10), [&] { return shared->done; });
    }
    // Reached only when the work was not left: the thread is joined and deleted here.
    thread->wait();
    delete thread;
    if (shared->failure)
        std::rethrow_exception(shared->failure);
    // False whenever stop was set, even if the work then ran to its end.
    return !shared->stop;
}

void TPrintProgress::SetShowDelay(std::chrono::milliseconds delay) { g_showDelay = delay; }

TPrintProgress::TPrintProgress(const QString& title) : title_(title)
{
    started_.start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TPrintProgress::~TPrintProgress() { RestoreCursor(); }

int TPrintProgress::Handler(int percent, const char* text, void* context)
{
    return static_cast<TPrintProgress*>(context)->Report(percent, QString::fromUtf8(text)) ? 1 : 0;
}

bool TPrintProgress::Report(int percent, const QString& text)
{
    // The result is still the cancel state, so a cancel pressed just before completion is reported
    // as false.
    if (percent >= 100) {
        // Done laying out (the preview opens) or done printing.
        RestoreCursor();
        if (gauge_) gauge_->hide();
        return !Cancelled();
    }
    // Before the delay nothing shows and the call always says go on; with 500 ms, a report at 300
    // ms returns true with no window.
    if (!gauge_ && started_.elapsed() < g_showDelay.count()) return true;
    if (!gauge_) {
        gauge_ = std::make_unique<TfrmGauge>(QApplication::activeWindow());
        gauge_->setWindowTitle(title_);
        gauge_->bCancel->show();
        gauge_->setWindowModality(Qt::ApplicationModal);
    }
    if (!gauge_->isVisible()) {
        RestoreCursor();
        gauge_->show();
    }
    // A new stage is shown at once; within one, a few times a second.
    const bool newStage = gauge_->StatusText != text;
    gauge_->StatusText = text;
    // A range of 0..0 makes the bar indeterminate, so the text goes straight to the label.
    if (percent < 0) {
        gauge_->Gauge1->setRange(0, 0);
        gauge_->Label1->setText(text);
        gauge_->Label1->adjustSize();
        gauge_->Label2->clear();
    } else {
        gauge_->Gauge1->setRange(0, 100);
        gauge_->SetPercent(percent);
    }
    // Within one stage, events are pumped at most every 50 ms; a changed text or the first report
    // pumps at once.
    if (newStage || !events_.isValid() || events_.elapsed() >= 50) {
        QApplication::processEvents();
        events_.start();
    }
    return !Cancelled();
}

bool TPrintProgress::RunAside(const std::function<std::pair<int, QString>()>& status,
                              const std::function<void(const std::atomic<bool>& stop)>& work)
{
    // Claimed before it starts: it is never left behind.
    return RunLeavable(status, [&work](const std::atomic<bool>& stop, const Claim& claim) {
        // The work captures `work` by reference and runs it only after a successful claim.
        if (claim()) work(stop);
    });
}

void TPrintProgress::SetTitle(const QString& title)
{
    title_ = title;
    if (gauge_) gauge_->setWindowTitle(title);
}

bool TPrintProgress::Cancelled() const { return gauge_ && gauge_->Cancelled; }

void TPrintProgress::RestoreCursor()
{
    // cursor_ starts true, so the override is restored exactly once: by the window showing, by a
    // report of 100, or by the destructor.
    if (!cursor_) return;
    QApplication::restoreOverrideCursor();
    cursor_ = false;
}
