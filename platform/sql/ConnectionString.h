// The provider's connection string: "Key=Value;Key=Value;..." as the program
// writes it. Values may be double-quoted (a doubled quote inside stands for
// one). Keys are compared without regard to case; the last of a key wins.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace zv::sql {

struct ConnectionSettings {
    std::string provider;        // "VFPOLEDB.1"
    std::string dataSource;      // as written (may use '\' as separator)
    std::string folder;          // the data folder, '/' as separator, no trailing separator
    std::string container;       // file name of the database container ("zor.dbc"); "" = free tables
    bool hideDeleted = true;     // Deleted=True (the default)
    std::string collation;       // "MACHINE" (the only one supported)
    std::map<std::string, std::string> values;  // every key, upper case
};

// Splits and checks a connection string. Throws zv::sql::Error for a string it
// cannot read, another provider, no data source or a collation other than MACHINE.
ConnectionSettings parseConnectionString(std::string_view text);

} // namespace zv::sql
