/*
 * Lays out a report template's bands on pages and hands each finished page to a sink. Report::run
 * collects the parameters, checks the table parameters and publishes the parameter map on this
 * thread for the PARAM expression function, then drives one Engine. The Engine walks the body
 * section. Each section opens a row cursor and either reads every row into a DataTable or streams
 * rows one at a time with running totals; group breaks and nested sub-reports work through a stack
 * of frames. Bands become items, with stretching elements pushing later ones down, and are placed
 * at a running y position, cut across pages when too tall. Expressions are compiled per owner
 * against a context over the frame stack.
 */
#include "Report.h"

#include "Barcode.h"
#include "Fonts.h"

#include "sql/Connection.h"
#include "sql/Error.h"
#include "xbase/CodePage.h"
#include "xbase/Error.h"
#include "xbase/Expression.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>
#include <mutex>

namespace zv::report {

namespace {

// Tolerance used in every position comparison, so that rounding in sums of heights does not cause
// a spurious break, shift or cut.
constexpr double kEps = 0.001;
// Used in both directions between QString and expression strings, so text converted in and out of
// expressions round-trips through the same code page.
constexpr xb::CodePage kExprCodePage = xb::CodePage::Win1252;

// The parameters of the report being laid out on this thread, for param().
thread_local const QMap<QString, QString>* tCurrentParameters = nullptr;

// Registers PARAM once per process; call_once also guards two reports starting at once on
// different threads. The function throws a type error unless given exactly one character argument.
// It returns empty characters when no report is running on the calling thread or no name matches.
// Names match without regard to case, and the loop does not stop at the first match, so among keys
// that differ only in case the last one in map order wins.
void registerParamFunction()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xb::UserFunctions::instance().add("PARAM", [](const std::vector<xb::Value>& args, xb::CodePage cp) {
            if (args.size() != 1 || !args[0].isChar())
                throw xb::Error(xb::Error::Kind::Type, {}, "param()", "param() tar ett navn");
            QString value;
            if (tCurrentParameters) {
                // Trimmed, so PARAM("YEAR ") still finds a parameter named "year".
                const QString name = QString::fromStdString(xb::toUtf8(args[0].str, cp)).trimmed();
                for (auto it = tCurrentParameters->begin(); it != tCurrentParameters->end(); ++it)
                    if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                        value = it.value();
            }
            return xb::Value::chars(xb::fromUtf8(value.toStdString(), cp));
        });
    });
}

// Numbers keep their own decimals. An empty date and a Null both give an empty string, so they
// print nothing.
QString toQString(const xb::Value& v)
{
    switch (v.type) {
    case xb::Value::Type::Char: return QString::fromStdString(xb::toUtf8(v.str, kExprCodePage));
    case xb::Value::Type::Number: return formatValue(v.num, {}, v.decimals);
    case xb::Value::Type::Date:
        return v.julian == xb::kEmptyDate ? QString() : formatValue(QDate::fromJulianDay(v.julian), {});
    case xb::Value::Type::Logical: return formatValue(v.logical, {});
    case xb::Value::Type::Null: break;
    }
    return {};
}

// Keeps the value's type so that an element's format string can be applied to it. An empty date
// becomes an invalid QDate rather than a null variant.
QVariant toVariant(const xb::Value& v)
{
    switch (v.type) {
    case xb::Value::Type::Char: return QString::fromStdString(xb::toUtf8(v.str, kExprCodePage));
    case xb::Value::Type::Number: return v.num;
    case xb::Value::Type::Date:
        return v.julian == xb::kEmptyDate ? QVariant(QDate()) : QVariant(QDate::fromJulianDay(v.julian));
    case xb::Value::Type::Logical: return v.logical;
    case xb::Value::Type::Null: break;
    }
    return {};
}

// One level of section nesting: the data source's name, its rows, and the current row. A row of -1
// (or one past the rows) means there is no current row, and its fields read as null.
struct Frame {
    QString name;
    std::shared_ptr<DataTable> table;
    int row = -1;
};

// The fields an expression sees: those of the innermost frame first, then its
// masters' fields whose names are not taken yet.
class ChainContext : public xb::RecordContext {
public:
    // Maps an expression field index back to the frame and column it reads.
    struct Slot {
        size_t frame;
        int column;
        ColumnType type;
    };

    // Frames are walked from the innermost outwards, so a column name already taken by an inner
    // frame hides the same name in its masters. Picture columns are skipped because expressions
    // have no type for them.
    explicit ChainContext(const std::vector<Frame>& frames) : frames_(frames)
    {
        schema_.codePage = kExprCodePage;
        // Counts f from size-1 down to 0 without wrapping the unsigned index.
        for (size_t f = frames.size(); f-- > 0;) {
            const DataTable* t = frames[f].table.get();
            if (!t)
                continue;
            for (size_t c = 0; c < t->columns.size(); ++c) {
                const Column& col = t->columns[c];
                if (col.type == ColumnType::Picture || schema_.find(col.name.toStdString()) >= 0)
                    continue;
                xb::Field field;
                field.name = col.name.toUpper().toStdString();
                switch (col.type) {
                case ColumnType::Number: field.type = 'N'; field.width = 18; field.decimals = uint8_t(col.decimals); break;
                case ColumnType::Date: field.type = 'D'; field.width = 8; break;
                case ColumnType::Logical: field.type = 'L'; field.width = 1; break;
                default: field.type = 'C'; field.width = 254; break;
                }
                schema_.fields.push_back(field);
                slots_.push_back({f, int(c), col.type});
            }
        }
        // Concatenates each field's name and type letter; fields NAME (char) and SUM (number) give
        // "NAMECSUMN". A different nesting with other columns gives another signature.
        for (const xb::Field& f : schema_.fields)
            signature_ += QString::fromStdString(f.name) + QLatin1Char(f.type);
    }

    // The signature of the columns, to tell whether a compiled expression still fits.
    const QString& signature() const { return signature_; }

    const xb::Schema& schema() const override { return schema_; }
    // Expressions see a single virtual record: always number 1 and never deleted.
    uint32_t recno() const override { return 1; }
    bool deleted() const override { return false; }

    // Reads the slot's frame at its current row. A missing row leaves the variant null, which
    // converts to 0, the empty date, false or empty characters.
    xb::Value fieldValue(int index) const override
    {
        const Slot& s = slots_[size_t(index)];
        const Frame& fr = frames_[s.frame];
        QVariant v;
        if (fr.row >= 0 && size_t(fr.row) < fr.table->rows.size())
            v = fr.table->rows[size_t(fr.row)].value(s.column);
        switch (s.type) {
        case ColumnType::Number: return xb::Value::number(v.toDouble(), 18, schema_.fields[size_t(index)].decimals);
        case ColumnType::Date: {
            const QDate d = v.toDate();
            return xb::Value::date(d.isValid() ? int32_t(d.toJulianDay()) : xb::kEmptyDate);
        }
        case ColumnType::Logical: return xb::Value::boolean(v.toBool());
        default: return xb::Value::chars(xb::fromUtf8(v.toString().toStdString(), kExprCodePage));
        }
    }

private:
    // A reference to the Engine's frame stack, so changes to a frame's current row are seen
    // without rebuilding the context. Pushing or popping a frame does need a rebuild.
    const std::vector<Frame>& frames_;
    xb::Schema schema_;
    std::vector<Slot> slots_;
    QString signature_;
};

// A laid-out item before it reaches a page.
struct Laid {
    Item item;
    double top() const { return item.kind == Item::Kind::Line ? std::min(item.rect.top(), item.rect.bottom()) : item.rect.top(); }
    double bottom() const
    {
        return item.kind == Item::Kind::Line ? std::max(item.rect.top(), item.rect.bottom()) : item.rect.bottom();
    }
};

// Height starts at the band's design height and grows when items reach below it.
struct LaidBand {
    std::vector<Laid> items;
    double height = 0;
};

// Running totals of the rows a section has printed so far, for a body read
// one row at a time: count, and sum, least, greatest of the columns the
// section's totals use.
struct Running {
    // Shared ownership keeps the one-row window alive for as long as any total refers to its
    // column indices.
    std::shared_ptr<const DataTable> table;   // whose columns these are
    // Every row added, including those whose summed columns are null; this is what a count total
    // prints.
    size_t count = 0;
    std::vector<int> columns;        // the columns summed
    std::vector<double> sum, lo, hi;
    // Per column, how many non-null values went into sum, lo and hi; an average divides by this.
    std::vector<size_t> seen;

    // Sizes every vector to the number of summed columns and zeroes it; it must run before the
    // first add.
    void reset()
    {
        count = 0;
        sum.assign(columns.size(), 0);
        lo.assign(columns.size(), 0);
        hi.assign(columns.size(), 0);
        seen.assign(columns.size(), 0);
    }
    // The first non-null value of a column sets both lo and hi. For values 5, null, 3 the result
    // is count 3, seen 2, sum 8, lo 3, hi 5.
    void add(const QVariantList& row)
    {
        ++count;
        for (size_t i = 0; i < columns.size(); ++i) {
            const QVariant v = row.value(columns[i]);
            if (v.isNull())
                continue;
            const double d = v.toDouble();
            lo[i] = seen[i] ? std::min(lo[i], d) : d;
            hi[i] = seen[i] ? std::max(hi[i], d) : d;
            sum[i] += d;
            ++seen[i];
        }
    }
};

// What the <total> elements of a band add up: rows of a table in memory, or
// the running totals of a body read row by row.
struct Scope {
    // With neither a table nor running totals set, the scope has no rows, and every total prints
    // zero.
    const DataTable* table = nullptr;
    size_t from = 0, to = 0;   // [from, to)
    std::shared_ptr<const Running> running;
};

// A letter or underscore followed by at most 30 word characters. Only such a bare name is ever
// spliced into SQL text or a file name.
bool plainTableName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,30}$"));
    return re.match(name).hasMatch();
}

// True when the band prints any total. Totals in a title or group header need their rows before
// the rows are printed, which decides between reading all rows and streaming.
bool hasTotals(const Band& band)
{
    for (const Element& e : band.elements)
        if (e.kind == ElementKind::Total)
            return true;
    return false;
}

// Appends each distinct total field, compared without regard to case. Totals with an empty field,
// such as a count, add nothing.
void totalFields(const Band& band, QStringList& fields)
{
    for (const Element& e : band.elements)
        if (e.kind == ElementKind::Total && !e.field.isEmpty() && !fields.contains(e.field, Qt::CaseInsensitive))
            fields.append(e.field);
}

} // namespace

// Carries one run of a report: the frame stack, the page being filled, the vertical position,
// compiled expressions and cached data sources. It is used once and then discarded.
class Engine {
public:
    // The time is fixed for the whole run, so every page prints the same date. The content area
    // ends above the page footer. Fewer than 5 units left once the page header is taken out stops
    // the run with a ReportError.
    Engine(Report& report, const QMap<QString, QString>& parameters, PageSink& sink)
        : r_(report), layout_(report.layout_), params_(parameters), sink_(sink)
    {
        now_ = report.now_.isValid() ? report.now_ : QDateTime::currentDateTime();
        const PageSetup& p = layout_.page;
        contentTop_ = p.top;
        contentBottom_ = p.paperHeight() - p.bottom - (layout_.pageFooter.present ? layout_.pageFooter.height : 0);
        if (contentBottom_ - contentTop_ - (layout_.pageHeader.present ? layout_.pageHeader.height : 0) < 5)
            throw ReportError(QStringLiteral("Sidehodet og sidefoten tar hele siden i malen %1").arg(layout_.name));
    }

    // closePage adds the last page's footer and hands that page to the sink.
    QStringList run()
    {
        section(layout_.body, true);
        closePage();
        return warnings_;
    }

private:
    // ---- sections

    // Prints a section: its title, its rows (with group headers and footers
    // and the sub-reports of each band) and its summary. The report's body
    // prints its title and summary also without rows; a sub-report only when
    // it is to be shown empty.
    void section(const Section& s, bool body)
    {
        // With no data source there are no rows and no frame. The bands print once with an empty
        // scope, so their totals print zero.
        if (s.data.isEmpty()) {
            if (body)
                newPage();
            // A section without data prints its bands once.
            band(s.title, {});
            band(s.detail, {});
            band(s.summary, {});
            return;
        }
        // Group footers and the summary can use running totals, but a title or group header with
        // totals needs every row before the first one is printed.
        std::unique_ptr<RowCursor> cursor = open(s.data);
        bool lookAhead = hasTotals(s.title);
        for (const Group& g : s.groups)
            lookAhead = lookAhead || hasTotals(g.header);
        // Only the body may stream; sub-reports always read all their rows.
        if (body && !lookAhead) {
            streamed(s, *cursor);
            return;
        }
        auto table = std::make_shared<DataTable>(readAll(*cursor));
        // The cursor is released as soon as its rows are read, before any layout.
        cursor.reset();
        if (body) {
            if (table->rows.empty())
                refuseEmpty(s);
            // The page bands of the first page see the body's first row.
            pushFrame({s.data, table, table->rows.empty() ? -1 : 0});
            newPage();
            popFrame();
        }
        pushFrame({s.data, table, table->rows.empty() ? -1 : 0});
        // The whole table, for the title and summary totals.
        const Scope all{table.get(), 0, table->rows.size(), {}};
        // An empty table prints no detail and no groups. The body always prints its title and
        // summary; a sub-report prints them only when set to show empty.
        if (table->rows.empty()) {
            if (body || s.showEmpty) {
                band(s.title, all);
                band(s.summary, all);
            }
            popFrame();
            // Even an empty section becomes the last one, so a later page footer totals over zero
            // rows.
            keepLast(all, table);
            return;
        }
        band(s.title, all);
        const size_t n = table->rows.size();
        // Group keys are computed up front for every row, so breaks and group ranges can look
        // ahead.
        std::vector<std::vector<QString>> keys(s.groups.size());
        for (size_t g = 0; g < s.groups.size(); ++g)
            keys[g] = groupKeys(s.groups[g], *table);
        // First row of each open group, for the footer's total range.
        std::vector<size_t> groupStart(s.groups.size(), 0);
        for (size_t i = 0; i < n; ++i) {
            frames_.back().row = int(i);
            // Groups from firstBreak inwards start at this row, and their headers print from the
            // outermost to the innermost.
            const size_t firstBreak = breakLevel(keys, i);
            for (size_t g = firstBreak; g < s.groups.size(); ++g) {
                groupStart[g] = i;
                // A page break before the first row is skipped, since the section has just begun.
                if (s.groups[g].newPage && i > 0)
                    newPage();
                // A header's scope runs to the end of its group, so totals in the header cover
                // rows not yet printed.
                band(s.groups[g].header, {table.get(), i, groupEnd(keys, g, i), {}});
            }
            band(s.detail, {table.get(), i, i + 1, {}});
            // Groups from nextBreak inwards end after this row. After the last row this is 0,
            // which closes every group; footers print from the innermost outwards.
            const size_t nextBreak = i + 1 < n ? breakLevel(keys, i + 1) : 0;
            for (size_t g = s.groups.size(); g-- > nextBreak;)
                band(s.groups[g].footer, {table.get(), groupStart[g], i + 1, {}});
            if (body)
                rowDone(int(i + 1), int(n));
        }
        band(s.summary, all);
        // Recorded before the frame is popped; lastTable_ keeps the table alive because the scope
        // holds only a raw pointer.
        keepLast(all, table);
        popFrame();
    }

    // The body read one row at a time: only the current row and the next one
    // are held; totals run along.
    void streamed(const Section& s, RowCursor& cursor)
    {
        // A one-row table whose row 0 is always the current row. The following row waits in `next`
        // until the current one is done.
        auto window = std::make_shared<DataTable>();
        window->columns = cursor.columns();
        window->rows.resize(1);
        QVariantList next;
        bool more = cursor.next(window->rows[0]);
        // Returns when the data defines no message for this case; the report then goes on and
        // prints title and summary without rows.
        if (!more)
            refuseEmpty(s);

        // Totals printed after rows (the summary, the page footer and group footers) are the only
        // ones here, since headers and title have none. Each field must exist in the cursor's
        // columns, or the run stops before any page is made.
        QStringList fields;
        totalFields(s.summary, fields);
        totalFields(layout_.pageFooter, fields);
        for (const Group& g : s.groups)
            totalFields(g.footer, fields);
        std::vector<int> columns;
        for (const QString& f : fields) {
            const int c = window->column(f);
            if (c < 0)
                throw ReportError(QStringLiteral("Summen i malen %1 bruker et ukjent felt %2").arg(layout_.name, f));
            columns.push_back(c);
        }
        // Each set of running totals shares the window, and so its column layout.
        const auto running = [&columns, &window] {
            auto r = std::make_shared<Running>();
            r->table = window;
            r->columns = columns;
            r->reset();
            return r;
        };
        std::shared_ptr<Running> all = running();
        std::vector<std::shared_ptr<Running>> groups;
        for (size_t g = 0; g < s.groups.size(); ++g)
            groups.push_back(running());

        // The page header of the first page sees the first row.
        pushFrame({s.data, window, more ? 0 : -1});
        newPage();
        if (!more) {
            band(s.title, {nullptr, 0, 0, all});
            band(s.summary, {nullptr, 0, 0, all});
            popFrame();
            keepLast({nullptr, 0, 0, all}, {});
            return;
        }
        band(s.title, {nullptr, 0, 0, all});
        std::vector<QString> keys(s.groups.size()), nextKeys(s.groups.size());
        for (size_t g = 0; g < s.groups.size(); ++g)
            keys[g] = groupKey(s.groups[g], *window);
        int rows = 0;
        // On the first pass every group opens; later passes open only the groups that broke.
        for (bool first = true;; first = false) {
            frames_.back().row = 0;
            const QVariantList& row = window->rows[0];
            if (first)
                for (size_t g = 0; g < s.groups.size(); ++g) {
                    // Each group's running totals restart when its header opens.
                    groups[g]->reset();
                    band(s.groups[g].header, {nullptr, 0, 0, groups[g]});
                }
            // The row goes into every total before the footers print, so a footer after this row
            // includes it.
            all->add(row);
            for (const auto& g : groups)
                g->add(row);
            band(s.detail, {window.get(), 0, 1, {}});
            more = cursor.next(next);
            size_t nextBreak = 0;
            // groupKey reads the current row of the innermost frame, possibly through an
            // expression. The next row is therefore swapped into the window to read its keys and
            // swapped back so the current row stays in place. nextBreak ends up as the outermost
            // group whose key changes, or the number of groups when none does, in which case no
            // footer prints.
            if (more) {
                // The next row's keys, read while it stands in the window.
                std::swap(window->rows[0], next);
                for (size_t g = 0; g < s.groups.size(); ++g)
                    nextKeys[g] = groupKey(s.groups[g], *window);
                std::swap(window->rows[0], next);
                nextBreak = s.groups.size();
                for (size_t g = 0; g < s.groups.size() && nextBreak == s.groups.size(); ++g)
                    if (nextKeys[g] != keys[g])
                        nextBreak = g;
            }
            // Innermost footer first. After the last row nextBreak is 0, so every group closes.
            for (size_t g = s.groups.size(); g-- > nextBreak;)
                band(s.groups[g].footer, {nullptr, 0, 0, groups[g]});
            // The total row count is not known while streaming, so progress shows no percentage.
            rowDone(++rows, 0);
            if (!more)
                break;
            // The next row becomes current, and its keys become the current keys.
            std::swap(window->rows[0], next);
            std::swap(keys, nextKeys);
            // Only the groups that broke reopen. The page break is not guarded here, because a
            // later row can never be the first.
            for (size_t g = nextBreak; g < s.groups.size(); ++g) {
                if (s.groups[g].newPage)
                    newPage();
                groups[g]->reset();
                band(s.groups[g].header, {nullptr, 0, 0, groups[g]});
            }
        }
        band(s.summary, {nullptr, 0, 0, all});
        keepLast({nullptr, 0, 0, all}, {});
        popFrame();
    }

    // A body without rows whose data says what that means stops the report.
    void refuseEmpty(const Section& s)
    {
        // Looks for the first definition of the section's data source that has a no-data message.
        // Each {name} in the message is replaced by the trimmed value of that parameter before the
        // run stops with a ReportError. Without such a message this returns and the report
        // continues.
        for (const DataDef& d : layout_.data) {
            if (d.name.compare(s.data, Qt::CaseInsensitive) != 0 || d.noData.isEmpty())
                continue;
            QString message = d.noData;
            for (auto it = params_.begin(); it != params_.end(); ++it)
                message.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value().trimmed());
            throw ReportError(message);
        }
    }

    // A band and then its sub-reports, on the current row.
    void band(const Band& b, const Scope& scope)
    {
        // The caller's current row is saved and restored after each sub-report, so later
        // sub-reports of the band read the same row.
        if (!b.present)
            return;
        const int row = frames_.empty() ? -1 : frames_.back().row;
        place(layoutBand(b, scope));
        for (const auto& sub : b.subreports) {
            section(*sub, false);
            if (!frames_.empty())
                frames_.back().row = row;
        }
    }

    // The rows the summary and the page footer total over: those of the
    // section that ended last.
    void keepLast(const Scope& scope, const std::shared_ptr<DataTable>& table)
    {
        // Page footers use this scope, so a footer totals over the section that finished most
        // recently.
        lastTable_ = table;
        last_ = scope;
    }

    // The outermost group whose key changes at row i (0 for the first row;
    // the number of groups when none changes).
    static size_t breakLevel(const std::vector<std::vector<QString>>& keys, size_t i)
    {
        if (i == 0)
            return 0;
        for (size_t g = 0; g < keys.size(); ++g)
            if (keys[g][i] != keys[g][i - 1])
                return g;
        return keys.size();
    }

    // Exclusive end of the group g that starts at `from`: it grows while each next row breaks only
    // deeper than g. With the keys above, group 0 from row 0 ends at 2.
    static size_t groupEnd(const std::vector<std::vector<QString>>& keys, size_t g, size_t from)
    {
        size_t end = from + 1;
        const size_t n = keys[g].size();
        while (end < n && breakLevel(keys, end) > g)
            ++end;
        return end;
    }

    // The key of the current row of the innermost frame (which is `table`).
    QString groupKey(const Group& g, const DataTable& table)
    {
        const int column = table.column(g.by);
        return column >= 0 ? table.rows[size_t(frames_.back().row)].value(column).toString() : evaluateText(&g.by, g.by);
    }

    // Moves the innermost frame's row across every row of the table and leaves it at 0; callers
    // set the row again before printing.
    std::vector<QString> groupKeys(const Group& g, const DataTable& table)
    {
        std::vector<QString> keys;
        keys.reserve(table.rows.size());
        for (size_t i = 0; i < table.rows.size(); ++i) {
            frames_.back().row = int(i);
            keys.push_back(groupKey(g, table));
        }
        frames_.back().row = 0;
        return keys;
    }

    // Sources are sought in order: registered cursor factories, then table providers (both looked
    // up by lower-cased name), then the template's SQL definitions, matched without regard to
    // case. The context gives the source a snapshot of the outer frames' current rows and the
    // parameters. For SQL, each table parameter's {name} is replaced by its value, which
    // checkTableParameters has already required to be a plain table name. An unknown source
    // throws.
    std::unique_ptr<RowCursor> open(const QString& name)
    {
        std::vector<DataContext::Frame> frames;
        for (const Frame& f : frames_)
            frames.push_back({f.name, f.table.get(), f.row});
        const DataContext context(std::move(frames), &params_);
        const auto cursor = r_.cursors_.find(name.toLower());
        if (cursor != r_.cursors_.end())
            return cursor->second(context);
        const auto provided = r_.providers_.find(name.toLower());
        if (provided != r_.providers_.end())
            return tableCursor(provided->second(context));
        for (const DataDef& d : layout_.data) {
            if (d.name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            QString sql = d.sql;
            for (const Parameter& p : layout_.parameters)
                if (p.table)
                    sql.replace(QLatin1Char('{') + p.name + QLatin1Char('}'), params_.value(p.name));
            return sqlCursor(r_.connection_, sql, context);
        }
        throw ReportError(QStringLiteral("Rapporten %1 mangler datakilden %2").arg(layout_.name, name));
    }

    // Reads the whole source and releases its cursor on return.
    DataTable fetch(const QString& name)
    {
        const std::unique_ptr<RowCursor> cursor = open(name);
        return readAll(*cursor);
    }

    // ---- progress

    // A row of the body is done (`of` rows in all, 0 when not known yet).
    void rowDone(int rows, int of)
    {
        rows_ = rows;
        rowsOf_ = of;
        if (rows % 500 == 0)
            tell();
    }

    void tell()
    {
        if (!r_.progress_)
            return;
        // 250 rows of 1000 give 25. The 64-bit product keeps rows*100 from overflowing; -1 means
        // the total is not known.
        const int percent = rowsOf_ > 0 ? int(qint64(rows_) * 100 / rowsOf_) : -1;
        // The page being made, or the one just finished.
        if (!r_.progress_(percent, QStringLiteral("Lager side %1").arg(pagesDone_ + (pageOpen_ ? 1 : 0))))
            throw ReportCancelled();
    }

    // ---- bands

    LaidBand layoutBand(const Band& band, const Scope& scope)
    {
        LaidBand out;
        if (!band.present || (!band.visible.isEmpty() && !evaluateTest(&band.visible, band.visible)))
            return out;
        out.height = band.height;
        // Elements below a stretching one move down by its growth.
        std::vector<std::pair<double, double>> growth;   // (original bottom, growth)
        for (const Element& e : band.elements) {
            if (!e.visible.isEmpty() && !evaluateTest(&e.visible, e.visible))
                continue;
            double shift = 0;
            for (const auto& [bottom, grown] : growth)
                if (e.rect.top() >= bottom - kEps)
                    shift = std::max(shift, grown);
            const size_t before = out.items.size();
            element(e, scope, out.items);
            double lowest = e.rect.bottom();
            for (size_t i = before; i < out.items.size(); ++i) {
                out.items[i].item.rect.translate(0, shift);
                for (QRectF& bar : out.items[i].item.bars)
                    bar.translate(0, shift);
                // Measured in design coordinates (the shift taken back out), so an element records
                // only its own growth, not what it inherited.
                lowest = std::max(lowest, out.items[i].bottom() - shift);
            }
            if (e.stretch && lowest > e.rect.bottom() + kEps)
                growth.emplace_back(e.rect.bottom(), lowest - e.rect.bottom());
            for (size_t i = before; i < out.items.size(); ++i)
                out.height = std::max(out.height, out.items[i].bottom());
        }
        return out;
    }

    // A field whose value is an image prints as a picture, and any other field as text with that
    // field's decimals. An expression without a format uses its natural formatting.
    void element(const Element& e, const Scope& scope, std::vector<Laid>& out)
    {
        switch (e.kind) {
        case ElementKind::Text: text(e, e.text, out); break;
        case ElementKind::Field: {
            const QVariant v = fieldValue(e.field);
            if (v.typeId() == QMetaType::QImage)
                picture(e, qvariant_cast<QImage>(v), out);
            else
                text(e, formatValue(v, e.format, decimalsOf(e.field)), out);
            break;
        }
        case ElementKind::Expr: {
            const xb::Value v = evaluate(&e.text, e.text);
            text(e, e.format.isEmpty() ? toQString(v) : formatValue(toVariant(v), e.format), out);
            break;
        }
        case ElementKind::SysVar: sysVar(e, out); break;
        case ElementKind::Line:
        case ElementKind::Box: {
            Laid l;
            l.item.kind = e.kind == ElementKind::Line ? Item::Kind::Line : Item::Kind::Box;
            l.item.rect = e.rect;
            l.item.pen = e.pen;
            l.item.color = e.color;
            l.item.fill = e.fill;
            out.push_back(l);
            break;
        }
        case ElementKind::Picture:
            if (!e.field.isEmpty())
                picture(e, qvariant_cast<QImage>(fieldValue(e.field)), out);
            else
                picture(e, fileImage(e.file), out);
            break;
        case ElementKind::Barcode: barcode(e, out); break;
        case ElementKind::Total: text(e, total(e, scope), out); break;
        }
    }

    // A stretching element is wrapped to its width, each line one line-height high below the
    // element's top. Empty lines print nothing but still take their place. A fixed element with
    // empty text adds nothing. A zero width or height is filled from the text's measured width or
    // one line's height.
    void text(const Element& e, const QString& value, std::vector<Laid>& out)
    {
        Laid l;
        l.item.kind = Item::Kind::Text;
        l.item.font = e.font;
        l.item.align = e.align;
        l.item.color = e.color;
        if (e.stretch) {
            const double lh = lineHeightMm(e.font);
            const QStringList lines = wrapText(e.font, value, e.rect.width());
            for (int i = 0; i < lines.size(); ++i) {
                if (lines[i].isEmpty())
                    continue;
                l.item.text = lines[i];
                l.item.rect = QRectF(e.rect.x(), e.rect.y() + i * lh, e.rect.width(), lh);
                out.push_back(l);
            }
            return;
        }
        if (value.isEmpty())
            return;
        l.item.text = value;
        l.item.wrap = e.wrap;
        l.item.rect = e.rect;
        if (l.item.rect.width() <= 0)
            l.item.rect.setWidth(textWidthMm(e.font, value));
        if (l.item.rect.height() <= 0)
            l.item.rect.setHeight(lineHeightMm(e.font));
        out.push_back(l);
    }

    // A null image (missing file or empty field) adds nothing, and the band keeps its design
    // height.
    void picture(const Element& e, const QImage& image, std::vector<Laid>& out)
    {
        if (image.isNull())
            return;
        Laid l;
        l.item.kind = Item::Kind::Picture;
        l.item.rect = e.rect;
        l.item.image = image;
        l.item.keepAspect = e.keepAspect;
        out.push_back(l);
    }

    // A missing picture adds a warning and an empty image rather than stopping the report. The
    // name is matched without regard to case against the files of the data folder. A matching file
    // that does not load falls through to the next entry and finally to a warning.
    QImage fileImage(const QString& file)
    {
        // Only a file of the data folder itself: the layout cannot point elsewhere.
        if (file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')) || file.startsWith(QLatin1Char('.'))) {
            warnings_.append(QStringLiteral("Bildet %1 er ikke et filnavn i dataområdet").arg(file));
            return {};
        }
        const QDir dir(r_.dataFolder_);
        for (const QString& entry : dir.entryList(QDir::Files))
            if (entry.compare(file, Qt::CaseInsensitive) == 0) {
                QImage image(dir.filePath(entry));
                if (!image.isNull())
                    return image;
            }
        // A station in server mode reads the tables through the server, but
        // the pictures stay files of its own folder: the server sends none.
        if (r_.connection_ && r_.connection_->served())
            warnings_.append(QStringLiteral("Fant ikke bildet %1 i dataområdet på denne maskinen (%2). "
                                            "Databaseserveren sender ikke filer: kopier bildet dit fra databasens mappe på serveren.")
                                 .arg(file, r_.dataFolder_));
        else
            warnings_.append(QStringLiteral("Fant ikke bildet %1 i dataområdet").arg(file));
        return {};
    }

    // Date and time use the run's fixed time. An element's own format goes through the norwegian()
    // locale; otherwise fixed patterns apply. A caption taken from a field gets a trailing space
    // before the value. Page numbers are not known yet, so they are left as a marker with caption
    // and word for the page sink.
    void sysVar(const Element& e, std::vector<Laid>& out)
    {
        const QString& k = e.kindName;
        if (k == QLatin1String("date") || k == QLatin1String("time") || k == QLatin1String("datetime")) {
            QString value;
            if (!e.format.isEmpty())
                value = norwegian().toString(now_, e.format);
            else if (k == QLatin1String("date"))
                value = now_.toString(QStringLiteral("dd.MM.yyyy"));
            else if (k == QLatin1String("time"))
                value = now_.toString(QStringLiteral("HH:mm"));
            else
                value = now_.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
            text(e, (e.field.isEmpty() ? e.text : fieldValue(e.field).toString().trimmed() + QLatin1Char(' ')) + value, out);
            return;
        }
        Laid l;
        l.item.kind = Item::Kind::Text;
        l.item.font = e.font;
        l.item.align = e.align;
        l.item.color = e.color;
        l.item.rect = e.rect;
        if (l.item.rect.height() <= 0)
            l.item.rect.setHeight(lineHeightMm(e.font));
        l.item.pageNumber = k == QLatin1String("page")    ? Item::PageNumber::Page
                            : k == QLatin1String("pages") ? Item::PageNumber::Pages
                                                          : Item::PageNumber::PageOfPages;
        l.item.caption = e.field.isEmpty() ? e.text : fieldValue(e.field).toString().trimmed() + QLatin1Char(' ');
        l.item.ofWord = e.ofField.isEmpty() ? e.ofWord : fieldValue(e.ofField).toString().trimmed();
        out.push_back(l);
    }

    // Empty data prints nothing. The human-readable line is drawn below the bars only when the box
    // is more than two line-heights tall: a box of 20 with lines of 5 gives bars 15 high and the
    // text in the last 5. Otherwise the bars fill the box and no text prints.
    void barcode(const Element& e, std::vector<Laid>& out)
    {
        const QString data = e.field.isEmpty() ? evaluateText(&e.text, e.text).trimmed() : fieldValue(e.field).toString().trimmed();
        if (data.isEmpty())
            return;
        QRectF box = e.rect;
        const double textHeight = e.humanReadable ? lineHeightMm(e.font) : 0;
        if (textHeight > 0 && box.height() > 2 * textHeight)
            box.setHeight(box.height() - textHeight);
        const BarcodeResult code = encodeBarcode(e.symbology, data, box);
        Laid l;
        l.item.kind = Item::Kind::Bars;
        l.item.rect = box;
        l.item.bars = code.bars;
        l.item.color = e.color;
        out.push_back(l);
        if (box.height() < e.rect.height()) {
            Laid t;
            t.item.kind = Item::Kind::Text;
            t.item.font = e.font;
            t.item.align = Qt::AlignHCenter;
            t.item.text = code.text;
            t.item.rect = QRectF(e.rect.x(), box.bottom(), e.rect.width(), textHeight);
            out.push_back(t);
        }
    }

    // Count uses every row of the scope; sum, min, max and avg use only the non-null values. The
    // values 4, null, 6 give count 3, sum 10, min 4, max 6 and avg 5. Any kind other than count,
    // min, max or avg is a sum. An empty scope prints zero. A field that is not among the scope's
    // columns, or not among the running totals' columns, stops the run.
    QString total(const Element& e, const Scope& scope)
    {
        const bool count = e.kindName == QLatin1String("count");
        double sum = 0, lo = 0, hi = 0;
        size_t seen = 0, rows = 0;
        int decimals = 0;
        if (scope.running) {
            const Running& r = *scope.running;
            rows = r.count;
            if (!count) {
                const int column = r.table ? r.table->column(e.field) : -1;
                size_t i = 0;
                while (i < r.columns.size() && r.columns[i] != column)
                    ++i;
                if (column < 0 || i == r.columns.size())
                    throw ReportError(
                        QStringLiteral("Summen i malen %1 bruker et ukjent felt %2").arg(layout_.name, e.field));
                sum = r.sum[i];
                lo = r.lo[i];
                hi = r.hi[i];
                seen = r.seen[i];
                decimals = r.table->columns[size_t(column)].decimals;
            }
        } else if (scope.table) {
            rows = scope.to - scope.from;
            if (!count) {
                const int column = scope.table->column(e.field);
                if (column < 0)
                    throw ReportError(
                        QStringLiteral("Summen i malen %1 bruker et ukjent felt %2").arg(layout_.name, e.field));
                for (size_t i = scope.from; i < scope.to; ++i) {
                    const QVariant v = scope.table->rows[i].value(column);
                    if (v.isNull())
                        continue;
                    const double d = v.toDouble();
                    lo = seen ? std::min(lo, d) : d;
                    hi = seen ? std::max(hi, d) : d;
                    sum += d;
                    ++seen;
                }
                decimals = scope.table->columns[size_t(column)].decimals;
            }
        } else {
            return formatValue(0.0, e.format);
        }
        // Count defaults to the format "0" so it prints without decimals.
        if (count)
            return formatValue(double(rows), e.format.isEmpty() ? QStringLiteral("0") : e.format);
        double value = sum;
        if (e.kindName == QLatin1String("min"))
            value = lo;
        else if (e.kindName == QLatin1String("max"))
            value = hi;
        else if (e.kindName == QLatin1String("avg"))
            value = seen ? sum / double(seen) : 0;
        return formatValue(value, e.format, decimals);
    }

    // ---- data of the current rows

    // "navn" from the innermost frame that has it; "Serie.navn" from that frame.
    QVariant fieldValue(const QString& name)
    {
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        const QString data = dot > 0 ? name.left(dot) : QString();
        const QString field = dot > 0 ? name.mid(dot + 1) : name;
        for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
            if (!data.isEmpty() && it->name.compare(data, Qt::CaseInsensitive) != 0)
                continue;
            const int c = it->table->column(field);
            if (c < 0)
                continue;
            if (it->row < 0 || size_t(it->row) >= it->table->rows.size())
                return {};
            return it->table->rows[size_t(it->row)].value(c);
        }
        // A data source no section prints (fixed texts, the office's name):
        // fetched once, its first row.
        if (!data.isEmpty()) {
            const DataTable& t = standalone(data);
            const int c = t.column(field);
            if (c >= 0)
                return t.rows.empty() ? QVariant() : t.rows.front().value(c);
        }
        throw ReportError(QStringLiteral("Malen %1 bruker feltet %2, som ingen datakilde har").arg(layout_.name, name));
    }

    // Cached under the lower-cased name for the whole run; the source's first row is all that is
    // read from it.
    const DataTable& standalone(const QString& data)
    {
        auto it = standalone_.find(data.toLower());
        if (it == standalone_.end())
            it = standalone_.emplace(data.toLower(), fetch(data)).first;
        return it->second;
    }

    // The data source prefix is ignored; the innermost frame with the column gives its decimals,
    // and 0 when no frame has it.
    int decimalsOf(const QString& name) const
    {
        const QString field = name.section(QLatin1Char('.'), -1);
        for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
            const int c = it->table->column(field);
            if (c >= 0)
                return it->table->columns[size_t(c)].decimals;
        }
        return 0;
    }

    // The fields the expressions see; made anew when the sections nest
    // differently.
    const ChainContext& context()
    {
        if (!context_)
            context_ = std::make_unique<ChainContext>(frames_);
        return *context_;
    }

    void pushFrame(Frame frame)
    {
        frames_.push_back(std::move(frame));
        context_.reset();
    }

    void popFrame()
    {
        frames_.pop_back();
        context_.reset();
    }

    // Compiled expressions are cached under the address of their text in the template. One is
    // recompiled when the context's signature differs, for example when a sub-report's band runs
    // under a different nesting. Both compile and evaluation errors become a ReportError naming
    // the expression and the template. The expression's "today" is the run's fixed date.
    xb::Value evaluate(const void* owner, const QString& text)
    {
        const ChainContext& context = this->context();
        const QString& signature = context.signature();
        auto it = compiled_.find(owner);
        if (it == compiled_.end() || it->second.first != signature) {
            try {
                xb::Environment env;
                env.today = int32_t(now_.date().toJulianDay());
                xb::Expression expr = xb::Expression::compile(
                    xb::fromUtf8(text.toStdString(), kExprCodePage), context.schema(), env);
                it = compiled_.insert_or_assign(owner, std::make_pair(signature, std::move(expr))).first;
            } catch (const xb::Error& err) {
                throw ReportError(QStringLiteral("Uttrykket \"%1\" i malen %2 kan ikke leses: %3")
                                      .arg(text, layout_.name, QString::fromStdString(err.what())));
            }
        }
        try {
            return it->second.second.evaluate(context);
        } catch (const xb::Error& err) {
            throw ReportError(QStringLiteral("Uttrykket \"%1\" i malen %2 feilet: %3")
                                  .arg(text, layout_.name, QString::fromStdString(err.what())));
        }
    }

    QString evaluateText(const void* owner, const QString& text) { return toQString(evaluate(owner, text)); }

    // A result that is not logical stops the run rather than counting as false.
    bool evaluateTest(const void* owner, const QString& text)
    {
        const xb::Value v = evaluate(owner, text);
        if (!v.isLogical())
            throw ReportError(QStringLiteral("Betingelsen \"%1\" i malen %2 gir ikke sann eller usann")
                                  .arg(text, layout_.name));
        return v.logical;
    }

    // ---- pages

    void newPage()
    {
        closePage();
        page_ = Page();
        pageOpen_ = true;
        if (layout_.pageStyle.present)
            put(layoutBand(layout_.pageStyle, {}), 0, true);
        y_ = contentTop_;
        if (layout_.pageHeader.present) {
            LaidBand header = layoutBand(layout_.pageHeader, {});
            put(header, y_);
            y_ += header.height;
        }
        pageTop_ = y_;
    }

    // Does nothing when no page is open, so run() can always call it. The footer is laid out with
    // the last finished section's scope and placed at contentBottom_. Progress is reported once
    // per page, which may throw a cancellation.
    void closePage()
    {
        if (!pageOpen_)
            return;
        pageOpen_ = false;
        if (layout_.pageFooter.present)
            put(layoutBand(layout_.pageFooter, last_), contentBottom_);
        sink_.add(std::move(page_));
        page_ = Page();
        ++pagesDone_;
        tell();
    }

    // A band that does not fit starts a new page, unless the page is still empty. A band taller
    // than the space left is cut above the first item that starts inside it and crosses the page's
    // end, or at the space left when no such item exists. With 30 left and items spanning 5 to 12
    // and 25 to 40, the cut is at 25: the first item stays and the second moves to top 0 on the
    // next page. An item at the band's very top is never the cut, so each pass places some height
    // and the loop ends.
    void place(LaidBand band)
    {
        if (band.height <= kEps && band.items.empty())
            return;
        if (band.height > contentBottom_ - y_ + kEps && y_ > pageTop_ + kEps)
            newPage();
        while (band.height > contentBottom_ - y_ + kEps) {
            const double avail = contentBottom_ - y_;
            // Cut above the first item that would cross the page's end.
            double cut = avail;
            for (const Laid& l : band.items)
                if (l.top() > kEps && l.top() < cut && l.bottom() > avail + kEps)
                    cut = l.top();
            LaidBand here;
            LaidBand rest;
            for (Laid& l : band.items) {
                if (l.top() < cut - kEps) {
                    here.items.push_back(std::move(l));
                } else {
                    l.item.rect.translate(0, -cut);
                    for (QRectF& bar : l.item.bars)
                        bar.translate(0, -cut);
                    rest.items.push_back(std::move(l));
                }
            }
            put(here, y_);
            rest.height = band.height - cut;
            band = std::move(rest);
            newPage();
        }
        put(band, y_);
        y_ += band.height;
    }

    // Puts a band's items on the current page, its top at `top`; the page
    // style stands on the paper itself, every other band inside the margins.
    void put(const LaidBand& band, double top, bool paper = false)
    {
        const double left = paper ? 0 : layout_.page.left;
        for (const Laid& l : band.items) {
            Item item = l.item;
            item.rect.translate(left, top);
            for (QRectF& bar : item.bars)
                bar.translate(left, top);
            page_.items.push_back(std::move(item));
        }
    }

    // Through this reference the run reaches the report's cursor factories, providers, connection,
    // data folder and progress callback.
    Report& r_;
    const Layout& layout_;
    // Refers to the map built in runEngine, which lives until the engine returns.
    const QMap<QString, QString>& params_;
    PageSink& sink_;
    QDateTime now_;
    QStringList warnings_;
    Page page_;
    int pagesDone_ = 0;
    int rows_ = 0, rowsOf_ = 0;
    std::vector<Frame> frames_;
    std::unique_ptr<ChainContext> context_;
    Scope last_;
    // Owns the table behind last_ after its section's frame is gone.
    std::shared_ptr<DataTable> lastTable_;
    // Owner address to (context signature, compiled expression).
    std::map<const void*, std::pair<QString, xb::Expression>> compiled_;
    // Keys are lower-cased data source names.
    std::map<QString, DataTable> standalone_;
    // Positions in page units from the paper's top. y_ is where the next band goes.
    double contentTop_ = 0, contentBottom_ = 0, pageTop_ = 0, y_ = 0;
    bool pageOpen_ = false;
};

// A parameter the template declares gets the value; any other name is kept apart and still reaches
// the engine and PARAM.
void Report::setParameter(const QString& name, const QString& value)
{
    if (Parameter* p = layout_.findParameter(name))
        p->value = value;
    else
        extraParameters_[name] = value;
}

QString Report::parameter(const QString& name) const
{
    return parameterValues().value(name);
}

// A declared parameter overrides an extra one of exactly the same name; QMap compares keys
// case-sensitively.
QMap<QString, QString> Report::parameterValues() const
{
    QMap<QString, QString> values = extraParameters_;
    for (const Parameter& p : layout_.parameters)
        values[p.name] = p.value;
    return values;
}

// Every table parameter must name an existing table, or the run stops before any page is made. A
// name that is not plain always fails, including an empty one. On a served connection the name
// counts as found when preparing a select on it succeeds. Otherwise it counts when a .DBF file of
// that name exists in the data folder, matched without regard to case. With no data folder set,
// the connection's folder is used.
void Report::checkTableParameters(const QMap<QString, QString>& values) const
{
    for (const Parameter& p : layout_.parameters) {
        if (!p.table)
            continue;
        const QString name = values.value(p.name).trimmed();
        QString folder = dataFolder_;
        if (folder.isEmpty() && connection_)
            folder = QString::fromStdString(connection_->folder());
        bool found = false;
        if (plainTableName(name) && connection_ && connection_->served()) {
            // The folder's tables lie on the database server: it knows them.
            try {
                connection_->prepare("SELECT * FROM " + name.toStdString());
                found = true;
            } catch (const sql::Error&) {
                found = false;
            }
        } else if (plainTableName(name)) {
            const QString file = name + QStringLiteral(".DBF");
            for (const QString& entry : QDir(folder).entryList(QDir::Files))
                found = found || entry.compare(file, Qt::CaseInsensitive) == 0;
        }
        if (!found)
            throw ReportError(QStringLiteral("\"%1\" er ikke en tabell i dataområdet").arg(name));
    }
}

// On any exception sql::returnFreedMemory is called before the exception goes on to the caller.
QStringList Report::run(PageSink& sink)
{
    try {
        return runEngine(sink);
    } catch (...) {
        sql::returnFreedMemory();
        throw;
    }
}

// The order matters: table parameters are checked before anything is laid out. The Restore guard
// puts the thread's previous parameter map back on every exit, exceptions included, so PARAM never
// reads this local map after it is gone.
QStringList Report::runEngine(PageSink& sink)
{
    registerParamFunction();
    QMap<QString, QString> values = parameterValues();
    checkTableParameters(values);
    const QMap<QString, QString>* saved = tCurrentParameters;
    tCurrentParameters = &values;
    struct Restore {
        const QMap<QString, QString>* saved;
        ~Restore() { tCurrentParameters = saved; }
    } restore{saved};
    Engine engine(*this, values, sink);
    return engine.run();
}

// The document is its own page sink. On failure the pages made so far are discarded with it. Page
// numbers are resolved only after every page exists, since page-of-pages needs the count.
Document Report::run()
{
    Document doc;
    doc.name = layout_.name;
    doc.title = layout_.title;
    doc.page = layout_.page;
    try {
        doc.warnings = runEngine(doc);
    } catch (...) {
        // The pages laid out before the failure go with it.
        doc = Document();
        sql::returnFreedMemory();
        throw;
    }
    doc.resolvePageNumbers();
    return doc;
}

} // namespace zv::report
