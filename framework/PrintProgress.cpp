#include "PrintProgress.h"

#include "uGauge.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

std::chrono::milliseconds g_showDelay{500};

} // namespace

void TPrintProgress::SetShowDelay(std::chrono::milliseconds delay) { g_showDelay = delay; }

TPrintProgress::TPrintProgress()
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
        gauge_->setWindowTitle(QStringLiteral("Utskrift"));
        gauge_->bCancel->show();
        gauge_->setWindowModality(Qt::ApplicationModal);
    }
    if (!gauge_->isVisible()) {
        RestoreCursor();
        gauge_->show();
    }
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
    if (!events_.isValid() || events_.elapsed() >= 50) {
        QApplication::processEvents();
        events_.start();
    }
    return !Cancelled();
}

bool TPrintProgress::Cancelled() const { return gauge_ && gauge_->Cancelled; }

void TPrintProgress::RestoreCursor()
{
    if (!cursor_) return;
    QApplication::restoreOverrideCursor();
    cursor_ = false;
}
