/*
 * Builds a fixed-size progress dialog that stays on top and is centred on the primary screen, and
 * turns progress reports into bar and label updates. FormKeyDown decodes a report, shows or hides
 * the window and hands the percentage to SetPercent. ReportProgress encodes a percentage in the
 * same way, so direct callers follow the same path.
 */
#include "uGauge.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <cstdint>

TfrmGauge::TfrmGauge(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmGauge"));
    setWindowTitle(QStringLiteral("Oppdaterer..."));
    setFixedSize(435, 93);

    Label1 = new QLabel(QStringLiteral("Status:"), this);
    Label1->move(12, 12);
    Label1->adjustSize();
    Label2 = new QLabel(this);
    Label2->move(Label1->x() + Label1->width() + 3, 12);
    Gauge1 = new QProgressBar(this);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setGeometry(12, 36, 411, 20);
    bCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    bCancel->setGeometry(178, 62, 80, 25);
    // The button stays hidden until a caller shows it, and a click on it only sets Cancelled.
    bCancel->hide();
    connect(bCancel, &QPushButton::clicked, this, &TfrmGauge::bCancelClick);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

void TfrmGauge::FormCreate()
{
    StatusText = QStringLiteral("Status:");
    Cancelled = false;
}

void TfrmGauge::bCancelClick()
{
    Cancelled = true;
}

bool TfrmGauge::FormKeyDown(int& key)
{
    // Example: ReportProgress(42) passes -42, whose low 16 bits 0xFFD6 carry the 0x7000 bits; as
    // int16 this is -42, so percent is 42. A report of 0 carries none of those bits and is
    // ignored.
    const uint16_t code = uint16_t(key & 0xFFFF);
    if ((code & 0x7000) == 0)
        return false;
    const int percent = -int(int16_t(code));
    key = 0;
    // A code with those bits that is positive as int16 gives a negative percent, and the window
    // only hides.
    if (percent < 0 || percent > 100) {
        hide();
        return true;
    }
    if (code != 0)
        show();
    SetPercent(percent);
    if (percent == 100)
        hide();
    return true;
}

void TfrmGauge::ReportProgress(int percent)
{
    int key = -percent;
    FormKeyDown(key);
}

void TfrmGauge::SetPercent(int percent)
{
    Gauge1->setValue(percent);
    Label1->setText(StatusText);
    Label1->adjustSize();
    // Label2 is placed again after the status text's new width, three pixels to its right.
    Label2->move(Label1->x() + Label1->width() + 3, Label1->y());
    Label2->setText(QString::number(percent) + QStringLiteral("% utført..."));
    Label2->adjustSize();
    Label2->repaint();
}
