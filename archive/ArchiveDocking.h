// Docks the compact card list ("TfrmBrwArkiv") on a page of a case window,
// tied to the case by SAKAAR+SAKNR, through the registry of window classes
// (the window manager shows the same list again on a second open). A list
// that cannot be made is reported and leaves the page empty.
#pragma once

#include <QString>

#include <functional>

class QWidget;
class TfrmBrowse;

// `link` ties the list to its host (the host's LinkChild).
TfrmBrowse* DockCardList(QWidget* owner, QWidget* page, const QString& name,
                         const std::function<void(TfrmBrowse*, const QString&)>& link);
