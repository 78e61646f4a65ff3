/*
 * Picks the owner for a free-standing window: the given widget's top-level window, else the front
 * modal window, else the active window.
 */
#include "WindowOwner.h"

#include <QApplication>
#include <QWidget>

QWidget* WindowOwner(QWidget* from)
{
    if (from)
        return from->window();
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}
