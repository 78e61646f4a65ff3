/*
 * Parses the provider's connection string in two steps. split() cuts the text into upper-case keys
 * and values, handling double-quoted values. parseConnectionString() then checks the provider,
 * data source, Deleted and collation keys, and derives the data folder and container file from the
 * data source. Any malformed or unsupported part ends in a zv::sql::Error with a Norwegian text;
 * errors from split() also carry the position.
 */
#include "ConnectionString.h"

#include "Error.h"

#include <algorithm>
#include <cctype>

namespace zv::sql {

namespace {

// Upper-cases ASCII letters only; casting to unsigned char keeps std::toupper defined for UTF-8
// bytes above 127.
std::string upperAscii(std::string s)
{
    for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Removes leading and trailing whitespace as std::isspace sees it; an all-blank input gives "".
std::string trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// Case-insensitive suffix test, e.g. "C:/data/ZOR.DBC" ends with ".dbc".
bool endsWithNoCase(const std::string& s, std::string_view tail)
{
    return s.size() >= tail.size() && upperAscii(s.substr(s.size() - tail.size())) == upperAscii(std::string(tail));
}

// Walks the text one part at a time, where each part runs up to its ';'. Example:
// "Provider=VFPOLEDB.1; Data Source = \"a\"\"b\"" gives PROVIDER -> "VFPOLEDB.1" and DATA SOURCE
// -> a"b. Keys are trimmed and upper-cased; a later duplicate key overwrites an earlier one.
std::map<std::string, std::string> split(std::string_view text)
{
    std::map<std::string, std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t eq = text.find('=', i);
        const size_t semi = text.find(';', i);
        // No '=' before the next ';' (or none at all) means the part has no key, which is allowed
        // only when it is blank, so "a=1;;" and a trailing ';' pass.
        if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
            // A part without '=': only blanks may stand there.
            const size_t end = semi == std::string_view::npos ? text.size() : semi;
            if (!trim(text.substr(i, end - i)).empty())
                throw Error("Ugyldig tilkoblingstekst: mangler \"=\" ved posisjon " + std::to_string(i + 1), int(i));
            i = end + 1;
            continue;
        }
        const std::string key = upperAscii(trim(text.substr(i, eq - i)));
        if (key.empty()) throw Error("Ugyldig tilkoblingstekst: tomt navn ved posisjon " + std::to_string(i + 1), int(i));
        size_t j = eq + 1;
        while (j < text.size() && text[j] == ' ') ++j;
        std::string value;
        if (j < text.size() && text[j] == '"') {
            ++j;
            bool closed = false;
            while (j < text.size()) {
                if (text[j] == '"') {
                    // Inside quotes a doubled quote stands for one quote character, so the value
                    // may also hold ';' and '='.
                    if (j + 1 < text.size() && text[j + 1] == '"') {
                        value.push_back('"');
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                value.push_back(text[j++]);
            }
            if (!closed) throw Error("Ugyldig tilkoblingstekst: \" mangler slutt for " + key, int(eq));
            while (j < text.size() && text[j] == ' ') ++j;
            // After the closing quote only spaces may follow before the ';' or the end of the
            // text.
            if (j < text.size() && text[j] != ';')
                throw Error("Ugyldig tilkoblingstekst: tegn etter verdien til " + key, int(j));
        } else {
            // An unquoted value runs to the next ';' or the end; it may be empty, as in
            // "Deleted=".
            const size_t end = std::min(text.find(';', j), text.size());
            value = trim(text.substr(j, end - j));
            j = end;
        }
        out[key] = value;
        // Steps past the ';' that ended this part; past the end, the loop stops.
        i = j + 1;
    }
    return out;
}

} // namespace

ConnectionSettings parseConnectionString(std::string_view text)
{
    ConnectionSettings s;
    s.values = split(text);
    auto get = [&](const char* k) {
        auto it = s.values.find(k);
        return it == s.values.end() ? std::string() : it->second;
    };
    s.provider = get("PROVIDER");
    // Provider is compared without case; a missing Provider key gives "" and is refused.
    if (upperAscii(s.provider) != "VFPOLEDB.1" && upperAscii(s.provider) != "VFPOLEDB")
        throw Error("Ukjent driver i tilkoblingstekst: \"" + s.provider + "\"");
    s.dataSource = get("DATA SOURCE");
    if (s.dataSource.empty()) throw Error("Tilkoblingsteksten mangler Data Source");

    std::string path = s.dataSource;
    std::replace(path.begin(), path.end(), '\\', '/');
    // A path ending in .dbc names the container: "C:\data\zor.dbc" gives container "zor.dbc" and
    // path "C:/data". A bare "zor.dbc" gives folder ".".
    if (endsWithNoCase(path, ".dbc")) {
        const size_t slash = path.rfind('/');
        s.container = slash == std::string::npos ? path : path.substr(slash + 1);
        path = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    }
    // "a//b" (a folder with a trailing separator joined to "\" + name) reads as "a/b".
    std::string folder;
    // Collapses runs of '/' into one: "C:/data//zor.dbc" leaves "C:/data/" here, and the loop
    // below makes it "C:/data".
    for (char c : path) {
        if (c == '/' && !folder.empty() && folder.back() == '/') continue;
        folder.push_back(c);
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) folder = ".";
    s.folder = folder;

    const std::string deleted = upperAscii(get("DELETED"));
    if (!deleted.empty() && deleted != "TRUE" && deleted != "FALSE")
        throw Error("Ugyldig verdi for Deleted i tilkoblingsteksten: \"" + get("DELETED") + "\"");
    // Only an explicit False, in any case, shows deleted rows; an absent or empty Deleted hides
    // them.
    s.hideDeleted = deleted != "FALSE";

    s.collation = upperAscii(get("COLLATING SEQUENCE"));
    // An absent collation means MACHINE, the only one accepted.
    if (s.collation.empty()) s.collation = "MACHINE";
    if (s.collation != "MACHINE")
        throw Error("Sorteringsrekkefølgen \"" + get("COLLATING SEQUENCE") + "\" støttes ikke (bare MACHINE)");
    return s;
}

} // namespace zv::sql
