// Docks the compact card list on a page of a case window, tied to the case
// by SAKAAR+SAKNR: through the window manager when the main window has one
// (a second open shows the same list again), else made on the page itself.
#pragma once

#include <QString>

#include <functional>

class QWidget;
class TfrmBrowse;

// `link` ties the list to its host (the host's LinkChild).
TfrmBrowse* DockCardList(QWidget* owner, QWidget* page, const QString& name,
                         const std::function<void(TfrmBrowse*, const QString&)>& link);
