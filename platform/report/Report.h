// zv::report::Report: lays a layout out over its data into a Document (the
// page list every output paints).
//
// Run in two passes: the first lays out bands page by page (a band that does
// not fit on what is left of a page starts the next one; a band taller than a
// whole page is cut between its lines), the second writes the page numbers
// and the page count into the page-number fields.
//
//   Report r(parseLayout(xml));
//   r.setConnection(conn);                    // for the layout's <data> SELECTs
//   r.setProvider("FasteTekster", provider);  // C++ data, replaces a <data> of that name
//   r.setParameter("Param", "TILSYN");
//   Document doc = r.run();                   // throws ReportError
//
// Computed text and visible= conditions are xBase expressions over the fields
// of the band's data and its masters (the band's own fields first); the
// function param('Name') gives a report parameter as text.
//
// A parameter declared kind="table" names a table: its value must be a plain
// table name of the data folder (checked before the report runs) and is put
// into the SELECTs where they write {Name}. Other parameters reach the
// SELECTs only as bound values (?Name).
#pragma once

#include "Document.h"
#include "Layout.h"
#include "Format.h"
#include "ReportData.h"

#include <QDateTime>
#include <QLocale>
#include <QMap>

#include <memory>

namespace zv::report {

class Report {
public:
    Report() = default;
    explicit Report(Layout layout) : layout_(std::move(layout)) {}

    Layout& layout() { return layout_; }
    const Layout& layout() const { return layout_; }
    void setLayout(Layout layout) { layout_ = std::move(layout); }

    void setConnection(std::shared_ptr<sql::Connection> connection) { connection_ = std::move(connection); }
    // Where <picture file=...> and table parameters are looked for.
    void setDataFolder(const QString& folder) { dataFolder_ = folder; }
    void setProvider(const QString& name, Provider provider) { providers_[name.toLower()] = std::move(provider); }
    // Sets a declared parameter, or adds one that only expressions read.
    void setParameter(const QString& name, const QString& value);
    QString parameter(const QString& name) const;
    // The time the print date fields show (default: the time run() starts).
    void setNow(const QDateTime& now) { now_ = now; }

    Document run();

private:
    friend class Engine;
    QMap<QString, QString> parameterValues() const;
    void checkTableParameters(const QMap<QString, QString>& values) const;

    Layout layout_;
    std::shared_ptr<sql::Connection> connection_;
    QString dataFolder_;
    std::map<QString, Provider> providers_;
    QMap<QString, QString> extraParameters_;
    QDateTime now_;
};

} // namespace zv::report
