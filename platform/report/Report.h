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
// The body's rows are read as the pages are laid out, and run(PageSink&)
// hands over each page when it is finished: a long report never holds all
// its rows or pages in memory. (A body whose title or group headers print
// totals is read whole first, since those totals need rows still to come.)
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

#include <functional>
#include <memory>

namespace zv::report {

// Told how far a long job has come: `percent` (0 to 100, or -1 while the end
// is not known yet) and what it does ("Lager side 12"). Answering false stops
// the job: it ends in ReportCancelled.
using Progress = std::function<bool(int percent, const QString& text)>;

// The user stopped the report.
class ReportCancelled : public ReportError {
public:
    ReportCancelled() : ReportError(QStringLiteral("Utskriften ble avbrutt")) {}
};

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
    // Rows read one at a time (a long body); replaces a provider or <data> of that name.
    void setCursorProvider(const QString& name, CursorProvider provider)
    {
        cursors_[name.toLower()] = std::move(provider);
    }
    // Sets a declared parameter, or adds one that only expressions read.
    void setParameter(const QString& name, const QString& value);
    QString parameter(const QString& name) const;
    // The time the print date fields show (default: the time run() starts).
    void setNow(const QDateTime& now) { now_ = now; }

    // Told of each page laid out; may stop the report.
    void setProgress(Progress progress) { progress_ = std::move(progress); }

    // The whole report in memory, page numbers filled in.
    Document run();
    // Each page to `sink` as it is finished; returns what was left out
    // (Document::warnings). Throws ReportError (ReportCancelled).
    QStringList run(PageSink& sink);

private:
    friend class Engine;
    QStringList runEngine(PageSink& sink);
    QMap<QString, QString> parameterValues() const;
    void checkTableParameters(const QMap<QString, QString>& values) const;

    Layout layout_;
    std::shared_ptr<sql::Connection> connection_;
    QString dataFolder_;
    std::map<QString, Provider> providers_;
    std::map<QString, CursorProvider> cursors_;
    Progress progress_;
    QMap<QString, QString> extraParameters_;
    QDateTime now_;
};

} // namespace zv::report
