/*
 * Reads a laboratory exchange folder of .DBF tables into memory. Read loads the lab id, series,
 * addressees, material and analysis codes and place texts at once. ReadYear loads a year's sample
 * table on demand and caches the outcome for each year. Each table is opened read-only and checked
 * for the fields it needs, and read errors become a TZvError naming the file. The vectors are
 * sorted stably by their keys, so lower_bound lookups find the first record of a duplicate key.
 * SamplesOf finds samples only for a year that ReadYear has loaded.
 */
#include "LabExchange.h"

#include "LabImportRules.h"

#include "core/uGlobals.h"

#include "db/TableDataSet.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <initializer_list>

using zv::db::TableDataSet;

namespace {

// This is the message ReadYear gives when a year table lacks a required field.
const QString kTooOld = QStringLiteral("For gammelt datasett! Kan ikke importere!");

// A table written by an older system, without a field the import reads.
class TMissingField : public TZvError {
public:
    using TZvError::TZvError;
};

// One table of the exchange file, open for reading.
class TExchangeTable {
public:
    TExchangeTable(const QString& folder, const QString& file, std::initializer_list<const char*> required)
        : file_(file)
    {
        // The folder is the database and the file name is the table, so one exchange table is
        // opened per file.
        table_.setDatabaseName(folder);
        table_.setTableName(file);
        table_.setReadOnly(true);
        try {
            // An error on opening is rethrown as TZvError carrying the file name.
            table_.open();
        } catch (const std::exception& e) {
            throw TZvError(QStringLiteral("Kunne ikke lese %1: %2").arg(file, QString::fromUtf8(e.what())));
        }
        // Each required field is checked after opening. A missing one throws TMissingField, which
        // ReadYear tells apart from other read errors.
        for (const char* name : required)
            if (!table_.findField(QString::fromLatin1(name)))
                throw TMissingField(QStringLiteral("%1 mangler feltet %2").arg(file, QString::fromLatin1(name)));
    }

    // Visits every record in file order; a record that cannot be read names the table.
    void ForEach(const std::function<void()>& visit)
    {
        // A TZvError passes through unchanged so its message is not wrapped twice; any other
        // std::exception is wrapped with the file name.
        try {
            for (table_.first(); !table_.eof(); table_.next())
                visit();
        } catch (const TZvError&) {
            throw;
        } catch (const std::exception& e) {
            throw TZvError(QStringLiteral("Kunne ikke lese %1: %2").arg(file_, QString::fromUtf8(e.what())));
        }
    }

    QString Text(const char* field) const { return table_.field(QString::fromLatin1(field)).asString(); }
    // The field's text; empty when the table does not have it.
    QString Optional(const char* field) const
    {
        const zv::db::Field* f = table_.findField(QString::fromLatin1(field));
        // Unlike Text, this checks for the field first, so a table without it gives an empty
        // string.
        return f ? f->asString() : QString();
    }
    bool Has(const char* field) const { return table_.findField(QString::fromLatin1(field)) != nullptr; }
    QDate Date(const char* field) const
    {
        const zv::db::Field& f = table_.field(QString::fromLatin1(field));
        // A field that is not of date type gives a null QDate; no text is parsed into a date.
        return f.type() == zv::db::FieldType::Date ? f.asDate() : QDate();
    }
    TableDataSet& Table() { return table_; }

private:
    QString file_;
    TableDataSet table_;
};

QString Key(const QString& a, const QString& b)
{
    // A NUL separator keeps the two parts apart, so "AB"+"C" and "A"+"BC" give different keys.
    return a + QChar(0) + b;
}

// Sorts stably by `key`; equal keys keep their file order, so the first
// record of a key is found first.
template <class T, class Key>
void SortBy(std::vector<T>& rows, Key key)
{
    std::stable_sort(rows.begin(), rows.end(), [&](const T& a, const T& b) { return key(a) < key(b); });
}

} // namespace

QString TLabAddressee::FullName() const
{
    // The two names are joined with a blank and trimmed, so an empty Navn2 leaves no trailing
    // blank and two empty names give "".
    return (Navn.trimmed() + QLatin1Char(' ') + Navn2.trimmed()).trimmed();
}

TLabExchange TLabExchange::Read(const QString& folder)
{
    TLabExchange x;
    x.folder_ = folder;

    TExchangeTable lab(folder, QStringLiteral("ZORLAB.DBF"), {"LAB"});
    // Only the first ZORLAB record is read, and an empty table leaves the lab id empty.
    lab.Table().first();
    if (!lab.Table().isEmpty())
        x.labId_ = lab.Text("LAB").trimmed();

    TExchangeTable jr(folder, QStringLiteral("ZORJR.DBF"), {"PAAR", "JRNLNR", "REKV", "KUNDE", "ORDRE", "PDATO", "SVARDATO"});
    jr.ForEach([&] {
        // PAAR is padded to two and REKV to six, so they match the padded keys that SeriesOf and
        // SamplesOf build.
        x.series_.push_back({PadRight(jr.Text("PAAR"), 2), jr.Text("JRNLNR"), PadRight(jr.Text("REKV"), 6),
                             jr.Text("KUNDE"), jr.Text("ORDRE"), jr.Date("PDATO"), jr.Date("SVARDATO")});
    });
    // The series are sorted by year plus journal number; SeriesOf still scans all of them because
    // it filters by REKV.
    SortBy(x.series_, [](const TLabSeries& s) { return s.Paar + s.Jrnlnr; });

    TExchangeTable adr(folder, QStringLiteral("ZOR51.DBF"),
                       {"REKV", "VIRID", "NAVN", "NAVN2", "ADR2", "ADRESSE", "POSTNR", "KOMMUNENR", "TELEFON",
                        "TELEFAX", "EPOST"});
    adr.ForEach([&] {
        // KJEDE and SAKSBEH are optional. The last value records whether the table has a KJEDE
        // field at all.
        TLabAddressee a{PadRight(adr.Text("REKV"), 6), adr.Text("VIRID"), adr.Text("NAVN"), adr.Text("NAVN2"),
                        adr.Text("ADR2"), adr.Text("ADRESSE"), adr.Text("POSTNR"), adr.Text("KOMMUNENR"),
                        adr.Text("TELEFON"), adr.Text("TELEFAX"), adr.Text("EPOST"), adr.Optional("KJEDE"),
                        adr.Optional("SAKSBEH"), adr.Has("KJEDE")};
        x.addressees_.push_back(a);
    });
    // The addressees are sorted by padded REKV for the binary search in Addressee.
    SortBy(x.addressees_, [](const TLabAddressee& a) { return a.Rekv; });

    TExchangeTable codes(folder, QStringLiteral("ZOR50.DBF"),
                         {"T", "KODE", "KORTTEKST", "TEKST", "PLSU", "DIVERSE", "MERKNAD", "TABID"});
    codes.ForEach([&] {
        const QString t = codes.Text("T");
        // The import reads the materials and the analyses of the code table.
        if (t != QLatin1String("D") && t != QLatin1String("E"))
            return;
        x.codes_.push_back({t, PadRight(codes.Text("KODE"), 6), codes.Text("KORTTEKST"), codes.Text("TEKST"),
                            codes.Text("PLSU"), codes.Text("DIVERSE"), codes.Text("MERKNAD"), codes.Text("TABID")});
    });
    // The codes are sorted by T plus padded KODE, the same key that Code builds.
    SortBy(x.codes_, [](const TLabCode& c) { return c.T + c.Kode; });

    TExchangeTable places(folder, QStringLiteral("ZOR60.DBF"), {"REKV", "STED", "TEKST"});
    places.ForEach([&] {
        const QString key = Key(PadRight(places.Text("REKV"), 6), PadRight(places.Text("STED"), 2));
        // Only the first text of a (REKV, STED) pair is kept, and later duplicates are ignored.
        if (!x.places_.contains(key))
            x.places_.insert(key, places.Text("TEKST"));
    });
    return x;
}

std::vector<const TLabSeries*> TLabExchange::SeriesOf(const QString& rekv) const
{
    std::vector<const TLabSeries*> out;
    const QString code = PadRight(rekv, 6);
    // The scan is linear and keeps the series order; it returns pointers into series_.
    for (const TLabSeries& s : series_)
        if (s.Rekv == code)
            out.push_back(&s);
    return out;
}

const TLabAddressee* TLabExchange::Addressee(const QString& rekv) const
{
    const QString code = PadRight(rekv, 6);
    // Binary search on the addressees sorted by REKV. With duplicates, the one first in file order
    // is returned, because the stable sort kept that order.
    const auto it = std::lower_bound(addressees_.begin(), addressees_.end(), code,
                                     [](const TLabAddressee& a, const QString& k) { return a.Rekv < k; });
    return it != addressees_.end() && it->Rekv == code ? &*it : nullptr;
}

const TLabCode* TLabExchange::Code(const QString& t, const QString& kode) const
{
    // The kind and the padded code form the key: Code("E", "AB") seeks "E" followed by "AB" padded
    // to six.
    const QString key = t + PadRight(kode, 6);
    const auto it = std::lower_bound(codes_.begin(), codes_.end(), key,
                                     [](const TLabCode& c, const QString& k) { return c.T + c.Kode < k; });
    return it != codes_.end() && it->T + it->Kode == key ? &*it : nullptr;
}

QString TLabExchange::PlaceText(const QString& rekv, const QString& sted) const
{
    // This is empty when no place text exists for the pair.
    return places_.value(Key(PadRight(rekv, 6), PadRight(sted, 2)));
}

TLabExchange::TYear TLabExchange::ReadYear(const QString& paar, QString* error)
{
    // The first outcome for each year is cached, including Missing and Failed. A later call
    // returns the state again without reading the file or setting `error`.
    if (const auto it = yearState_.find(paar); it != yearState_.end())
        return it->second;
    const QString file = ExchangeYearFileName(paar);
    TYear state = TYear::Read;
    std::vector<TLabSample> rows;
    // A year without its file counts as Missing, not as an error, and gets an empty sample list.
    if (!QFileInfo::exists(QDir(folder_).filePath(file))) {
        state = TYear::Missing;
    } else {
        try {
            TExchangeTable year(folder_, file,
                                {"PAAR", "JRNLNR", "PRVNR", "STED", "MATERIALE", "TATTDATO", "REFERANSE", "IDENT",
                                 "MERKNAD", "VURD1", "VURD2", "VURD3", "VURD4", "VURD5"});
            // Field objects are taken once; they give the current record's values each time the
            // visit runs.
            const QVector<zv::db::Field*> fields = year.Table().dataFields();
            year.ForEach([&] {
                TLabSample s{PadRight(year.Text("PAAR"), 2), year.Text("JRNLNR"), year.Text("PRVNR"),
                             year.Text("STED"), year.Text("MATERIALE"), year.Text("REFERANSE"), year.Text("IDENT"),
                             year.Text("MERKNAD"), year.Date("TATTDATO"), {}, {}};
                // VURD1 to VURD5 go into Vurd[0] to Vurd[4].
                for (int v = 0; v < 5; ++v)
                    s.Vurd[size_t(v)] = year.Text(QStringLiteral("VURD%1").arg(v + 1).toLatin1().constData());
                // From the fifteenth field on: a code field "AN..." and its answer after it.
                for (qsizetype i = 14; i + 1 < fields.size(); ++i) {
                    if (!fields[i]->name().startsWith(QLatin1String("AN"), Qt::CaseInsensitive))
                        continue;
                    const QString answer = fields[i + 1]->asString();
                    if (!answer.trimmed().isEmpty())
                        s.Answers.append({fields[i]->asString(), answer});
                    // The answer field is skipped so it is not taken as a code field.
                    ++i;
                }
                rows.push_back(std::move(s));
            });
        } catch (const TMissingField&) {
            // A missing required field gives the fixed too-old message, and any other TZvError
            // gives its own text. Rows read before the failure are still kept.
            state = TYear::Failed;
            if (error)
                *error = kTooOld;
        } catch (const TZvError& e) {
            state = TYear::Failed;
            if (error)
                *error = e.text();
        }
    }
    // The samples are sorted by year, journal and sample number, so SamplesOf can find a series'
    // samples as one run.
    SortBy(rows, [](const TLabSample& s) { return s.Paar + s.Jrnlnr + s.Prvnr; });
    // The rows and the state are stored for Missing and Failed too, which is what the cache check
    // at the top relies on.
    years_[paar] = std::move(rows);
    yearState_[paar] = state;
    return state;
}

std::vector<const TLabSample*> TLabExchange::SamplesOf(const TLabSeries& series) const
{
    std::vector<const TLabSample*> out;
    // A year that ReadYear has not loaded gives no samples.
    const auto it = years_.find(series.Paar);
    if (it == years_.end())
        return out;
    const QString key = series.Paar + series.Jrnlnr;
    const std::vector<TLabSample>& rows = it->second;
    // The search finds the first sample of the series, and the loop then takes samples while the
    // year plus journal key still matches.
    auto at = std::lower_bound(rows.begin(), rows.end(), key,
                               [](const TLabSample& s, const QString& k) { return s.Paar + s.Jrnlnr < k; });
    for (; at != rows.end() && at->Paar + at->Jrnlnr == key; ++at)
        out.push_back(&*at);
    return out;
}
