// The report layouts Zorvo ships: the reply letter "SvarbrevI" and the named
// reports its windows print. A new data folder gets them in its table
// zorvrapp; offices change them there.
#pragma once

#include <QMap>
#include <QString>

namespace zv::printing {

// Layout name -> layout text.
QMap<QString, QString> builtInLayouts();

} // namespace zv::printing
