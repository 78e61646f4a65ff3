/*
 * Reads the table dictionary's field and index definition strings into lists of FldDef and IdxDef.
 * parseFields cuts its string at every comma and takes the items four at a time, reading width and
 * decimals through readNumber. parseIndexes cuts with splitTopLevel, so commas inside brackets or
 * quotes stay in a key expression, and takes the items in pairs. Both return an empty list for a
 * blank string.
 */
#include "CheckDefs.h"

#include <cctype>

namespace zvcheck {

namespace {

// Items keep their spaces: "A,F(x,y),B" gives "A", "F(x,y)" and "B". A closing bracket with no
// open one stays as text and leaves the depth at 0.
std::vector<std::string> splitTopLevel(std::string_view s)
{
    std::vector<std::string> items;
    std::string cur;
    int depth = 0;
    char quote = 0;
    for (char c : s) {
        if (quote) {
            // Only the same quote character ends a quoted run, so a ' inside "..." is plain text.
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(' || c == '[') {
            ++depth;
        } else if ((c == ')' || c == ']') && depth > 0) {
            --depth;
        } else if (c == ',' && depth == 0) {
            items.push_back(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    // The last item is pushed even when it is empty, so a trailing comma yields a final empty
    // item.
    items.push_back(cur);
    return items;
}

std::string trimmed(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

bool readNumber(const std::string& item, int& out)
{
    const std::string t = trimmed(item);
    // Six digits at most keeps the value below 1,000,000, so the int cannot overflow; a blank item
    // fails.
    if (t.empty() || t.size() > 6) return false;
    int v = 0;
    for (char c : t) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

} // namespace

std::vector<FldDef> parseFields(std::string_view defs,
                                const std::function<void(const std::string&)>& complain)
{
    std::vector<FldDef> out;
    if (trimmed(defs).empty()) return out;
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        const size_t comma = defs.find(',', start);
        // With no comma left, npos as the length takes the rest of the string.
        items.emplace_back(defs.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // A last group with fewer than four items still yields a field; its missing width or decimals
    // are empty, get reported and become 0.
    for (size_t i = 0; i < items.size(); i += 4) {
        FldDef f;
        f.name = trimmed(items[i]);
        const std::string type = i + 1 < items.size() ? trimmed(items[i + 1]) : std::string();
        f.type = type.empty() ? ' ' : type[0];
        for (int k = 2; k < 4; ++k) {
            const std::string item = i + size_t(k) < items.size() ? items[i + size_t(k)] : std::string();
            int& target = k == 2 ? f.width : f.decimals;
            if (!readNumber(item, target)) {
                target = 0;
                complain(item);
            }
        }
        out.push_back(f);
    }
    return out;
}

std::vector<IdxDef> parseIndexes(std::string_view defs)
{
    std::vector<IdxDef> out;
    if (trimmed(defs).empty()) return out;
    const std::vector<std::string> items = splitTopLevel(defs);
    for (size_t i = 0; i < items.size(); i += 2) {
        IdxDef d;
        d.tag = trimmed(items[i]);
        d.expression = i + 1 < items.size() ? items[i + 1] : std::string();
        // Only the first "{" is examined: "NAME{1}" gives unique 1 and expression "NAME", while
        // "{x}" stays in the expression.
        const size_t brace = d.expression.find('{');
        if (brace != std::string::npos && brace + 2 < d.expression.size()
            && std::isdigit(static_cast<unsigned char>(d.expression[brace + 1]))
            && d.expression[brace + 2] == '}') {
            d.unique = d.expression[brace + 1] - '0';
            d.expression.erase(brace, 3);
        }
        d.expression = trimmed(d.expression);
        out.push_back(d);
    }
    return out;
}

std::string storedTagName(std::string_view tag)
{
    // The cut to 10 characters comes before trimming, so leading spaces count toward the 10.
    std::string s = trimmed(tag.substr(0, 10));
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace zvcheck
