#include "CheckGauge.h"

#include "framework/uGauge.h"

#include <QCoreApplication>
#include <QLabel>

TCheckGauge::TCheckGauge() : gauge_(std::make_unique<TfrmGauge>()) {}

TCheckGauge::~TCheckGauge() = default;

void TCheckGauge::caption(const QString& text)
{
    gauge_->setWindowTitle(text);
}

void TCheckGauge::status(const QString& text)
{
    gauge_->StatusText = text;
    gauge_->Label1->setText(text);
    gauge_->Label1->adjustSize();
    QCoreApplication::processEvents();
}

// Long work runs on the user-interface thread: letting the window paint is
// what keeps it alive while a table is renewed.
void TCheckGauge::percent(int percent)
{
    gauge_->SetPercent(percent);
    QCoreApplication::processEvents();
}

void TCheckGauge::visible(bool shown)
{
    gauge_->setVisible(shown);
    QCoreApplication::processEvents();
}
