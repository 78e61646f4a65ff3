// The filters of a work area over a table: deleted records hidden, a fixed
// base filter, a removable query and a bitmap of record numbers. A record
// passes when it passes every one that is set.
#include "TableImpl.h"

namespace xb {

namespace {

std::optional<Expression> compileFilter(const std::string& text, const Schema& schema, const Environment& env)
{
    if (text.empty()) return std::nullopt;
    return Expression::compile(text, schema, env);
}

} // namespace

void Table::setHideDeleted(bool on) { d_->hideDeleted = on; }
bool Table::hideDeleted() const { return d_->hideDeleted; }

void Table::setBaseFilter(const std::string& expr)
{
    // Compiled first, so a filter with a syntax error leaves the old one in place.
    auto compiled = compileFilter(expr, d_->schema, d_->env);
    d_->baseFilter = std::move(compiled);
    d_->baseFilterText = expr;
}

void Table::setQuery(const std::string& expr)
{
    auto compiled = compileFilter(expr, d_->schema, d_->env);
    d_->query = std::move(compiled);
    d_->queryText = expr;
}

void Table::setBitmap(std::shared_ptr<std::vector<bool>> bits) { d_->bitmap = std::move(bits); }

bool Table::passes(const Record& rec) const
{
    if (d_->hideDeleted && rec.deleted()) return false;
    if (d_->bitmap) {
        const auto& bits = *d_->bitmap;
        if (rec.recno() >= bits.size() || !bits[rec.recno()]) return false;
    }
    if (d_->baseFilter && !d_->baseFilter->test(rec)) return false;
    if (d_->query && !d_->query->test(rec)) return false;
    return true;
}

bool Table::hasFilter() const
{
    return d_->hideDeleted || d_->bitmap || d_->baseFilter || d_->query;
}

uint32_t Table::countPassing() const
{
    const uint32_t n = d_->header.recordCount;
    const bool plain = !d_->hideDeleted && !d_->bitmap && !d_->baseFilter && !d_->query;
    if (plain) return n;
    uint32_t count = 0;
    for (uint32_t r = 1; r <= n; ++r)
        if (passes(read(r))) ++count;
    return count;
}

void Table::setEnvironment(const Environment& env)
{
    auto base = compileFilter(d_->baseFilterText, d_->schema, env);
    auto query = compileFilter(d_->queryText, d_->schema, env);
    d_->env = env;
    d_->baseFilter = std::move(base);
    d_->query = std::move(query);
}

} // namespace xb
