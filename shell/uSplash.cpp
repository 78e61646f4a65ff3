/*
 * Stacks an icon, the title, a status line and an endless progress bar in a white, frameless box
 * of fixed width, centred on the primary screen. SetStatus repaints the status line at once, so
 * new text shows even while start-up work holds up the event loop.
 */
#include "uSplash.h"

#include "sys/ApplicationTitle.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TfrmSplash::TfrmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    // Closing the window deletes it, so whoever holds the pointer must drop it after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::WaitCursor);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        Image1->setPixmap(icon.pixmap(64, 64));
    layout->addWidget(Image1);
    Label1 = new QLabel(zv::sys::applicationTitle(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont font = Label1->font();
    font.setBold(true);
    font.setItalic(true);
    font.setPointSizeF(font.pointSizeF() * 2);
    Label1->setFont(font);
    QPalette blue = Label1->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    Label1->setPalette(blue);
    layout->addWidget(Label1);
    Label2 = new QLabel(QStringLiteral("Starter opp programmet..."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    layout->addWidget(Label2);
    Animate1 = new QProgressBar(this);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    // A range of 0..0 makes the bar run without end instead of showing a share done.
    Animate1->setRange(0, 0);
    Animate1->setTextVisible(false);
    layout->addWidget(Animate1);

    // The width is fixed at 360, and the height comes from the layout's size hint so all four rows
    // fit.
    setFixedSize(360, sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmSplash::SetStatus(const QString& text)
{
    Label2->setText(text);
    // repaint() draws now rather than waiting for the event loop, which the start-up steps may be
    // blocking.
    Label2->repaint();
}
