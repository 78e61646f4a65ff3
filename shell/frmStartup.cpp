#include "frmStartup.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

TfrmStartup::TfrmStartup(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmStartup"));
    setWindowTitle(QStringLiteral("Oppstart"));

    Label1 = new QLabel(QStringLiteral("Starter opp programmet.\nVent litt..."), this);
    QFont font = Label1->font();
    font.setPixelSize(32);
    font.setBold(true);
    font.setItalic(true);
    Label1->setFont(font);
    Label1->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Label1);

    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TfrmStartup::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateMask();
}

// Only the letters are part of the window, so the desktop shows around them;
// a shape works where no compositor draws translucent windows.
void TfrmStartup::UpdateMask()
{
    QBitmap mask(size());
    mask.fill(Qt::color0);
    QPainter p(&mask);
    p.setPen(QPen(Qt::color1, 3));
    p.setFont(Label1->font());
    QPainterPath path;
    const QFontMetrics fm(Label1->font());
    const QStringList lines = Label1->text().split(QLatin1Char('\n'));
    const int lineHeight = fm.lineSpacing();
    int y = (height() - lineHeight * int(lines.size())) / 2 + fm.ascent();
    for (const QString& line : lines) {
        const int x = (width() - fm.horizontalAdvance(line)) / 2;
        path.addText(x, y, Label1->font(), line);
        y += lineHeight;
    }
    p.setBrush(Qt::color1);
    p.drawPath(path);
    p.end();
    setMask(mask);
}
