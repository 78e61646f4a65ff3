#include "PrintProgress.h"

#include "uGauge.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <exception>

namespace {

std::chrono::milliseconds g_showDelay{500};

} // namespace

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
    if (percent >= 100) {
        // Done laying out (the preview opens) or done printing.
        RestoreCursor();
        if (gauge_) gauge_->hide();
        return !Cancelled();
    }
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
    if (percent < 0) {
        gauge_->Gauge1->setRange(0, 0);
        gauge_->Label1->setText(text);
        gauge_->Label1->adjustSize();
        gauge_->Label2->clear();
    } else {
        gauge_->Gauge1->setRange(0, 100);
        gauge_->SetPercent(percent);
    }
    if (newStage || !events_.isValid() || events_.elapsed() >= 50) {
        QApplication::processEvents();
        events_.start();
    }
    return !Cancelled();
}

bool TPrintProgress::RunAside(const std::function<std::pair<int, QString>()>& status,
                              const std::function<void(const std::atomic<bool>& stop)>& work)
{
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work(stop);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    }));
    thread->start();
    while (!done) {
        const auto [percent, text] = status();
        if (!Report(stop ? -1 : std::min(percent, 99), stop ? QStringLiteral("Avbryter...") : text))
            stop = true;
        // This thread only waits: the window answers at once.
        if (gauge_ && gauge_->isVisible())
            QApplication::processEvents();
        if (gauge_ && gauge_->Cancelled)
            stop = true;
        thread->wait(QDeadlineTimer(10));
    }
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
    return !stop;
}

bool TPrintProgress::Cancelled() const { return gauge_ && gauge_->Cancelled; }

void TPrintProgress::RestoreCursor()
{
    if (!cursor_) return;
    QApplication::restoreOverrideCursor();
    cursor_ = false;
}
