// Inside the datasets: the server that holds the tables of a database name,
// once a table has been pointed at it (useServer); null for a folder.
#pragma once

#include <QString>

#include <memory>

namespace xb {
class CursorSource;
}

namespace zv::db {

struct ServedDatabase {
    std::shared_ptr<xb::CursorSource> server;
    QString name;    // the database's name on the server
};

// The server of a database name, also when the name was made into a path
// (a folder of the table's file path): that path is the name in the
// current folder.
ServedDatabase serverFor(const QString& database);

} // namespace zv::db
