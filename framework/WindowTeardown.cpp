/*
 * Cuts every signal connection to one receiver, both from a window and from each of its descendant
 * objects.
 */
#include "WindowTeardown.h"

#include <QObject>

void DisconnectPartsFrom(QObject* window, QObject* receiver)
{
    QObject::disconnect(window, nullptr, receiver, nullptr);
    for (QObject* part : window->findChildren<QObject*>()) QObject::disconnect(part, nullptr, receiver, nullptr);
}
