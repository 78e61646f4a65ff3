#include "Wait.h"

#include <QApplication>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

namespace {
QPointer<QWidget> g_wait;
}

void ShowWait(const QString& text)
{
    HideWait();
    auto* w = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(text);
    w->move(200, 200);
    w->setFixedSize(272, 60);
    auto* bar = new QProgressBar(w);
    bar->setRange(0, 0);   // runs without an end
    bar->setTextVisible(false);
    auto* layout = new QVBoxLayout(w);
    layout->addWidget(bar);
    w->show();
    g_wait = w;
    QApplication::processEvents();
}

void HideWait()
{
    if (g_wait) delete g_wait.data();
    g_wait = nullptr;
}

QWidget* WaitWindow() { return g_wait; }
