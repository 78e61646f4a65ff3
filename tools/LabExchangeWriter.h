// Writes a laboratory exchange file (the zip a laboratory delivers as
// ZOR_DATA.*) from the laboratory series of a data folder, as a laboratory
// running the same system sends its answered samples: its id (zorlab.dbf),
// the series (zorjr.dbf, in the layout of NMKJR), their samples with the
// answers, one table per series year (ZOR20yy.DBF, in the layout of NMK20),
// the material and analysis codes (zor50.dbf, in the layout of NMK50; no
// other kind of code record leaves the folder), the addressees the series
// name (zor51.dbf) and their sampling places (zor60.dbf). Memo files go
// with their tables; no index file is written.
//
// The samples of a series are taken from the samples in work (NMK21) and
// the year's table (NMK20yy); a sample in both is taken once.
#pragma once

#include "office/ZipPackage.h"
#include "sys/Folders.h"

#include "xbase/CodePage.h"
#include "xbase/Cursor.h"
#include "xbase/Table.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace labzip {

struct TOptions {
    QString labId;        // the laboratory's id; the folder's setting IDENT when empty
    QStringList series;   // "yy/nnnn" of the series to send; every series when empty
};

struct TWritten {
    QString labId;
    int series = 0;
    int samples = 0;
};

// A table file of the folder, found without regard to case; empty when missing.
inline std::string TableFile(const QString& folder, const QString& name)
{
    const QString path = zv::sys::Folders::findFile(folder, name);
    return path.isEmpty() ? std::string() : path.toStdString();
}

inline std::unique_ptr<xb::Cursor> OpenSource(const QString& folder, const QString& name, bool required = true)
{
    const std::string path = TableFile(folder, name);
    if (path.empty()) {
        if (required)
            throw std::runtime_error("fant ikke " + name.toStdString() + " i " + folder.toStdString());
        return nullptr;
    }
    return xb::Cursor::openWithoutIndexes(path, xb::OpenMode::Shared);
}

inline std::string Trimmed(const std::string& s)
{
    const size_t a = s.find_first_not_of(' ');
    const size_t b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The stored text of a field of the current record; empty when the table has no such field.
inline std::string Stored(xb::Cursor& c, const char* field)
{
    const int i = c.table().schema().find(field);
    return i < 0 ? std::string() : c.table().fieldValue(c.record(), i).str;
}

// A new table of `fields` (the source's fields of those names, or all of
// them) with the records `take` accepts, copied field by field.
inline int CopyTable(xb::Cursor& source, const std::string& target, const std::vector<std::string>& fields,
                     const std::function<bool(xb::Cursor&)>& take)
{
    const xb::Schema& from = source.table().schema();
    std::vector<xb::Field> layout;
    std::vector<int> sourceIndex;
    for (size_t i = 0; i < from.fields.size(); ++i) {
        bool wanted = fields.empty();
        for (const std::string& f : fields)
            wanted = wanted || from.find(f) == int(i);
        if (wanted) {
            layout.push_back(from.fields[i]);
            sourceIndex.push_back(int(i));
        }
    }
    xb::CreateOptions options;
    options.codePage = from.codePage;
    xb::Table::create(target, layout, options);
    auto out = xb::Cursor::openWithoutIndexes(target, xb::OpenMode::Exclusive);
    xb::Table& t = out->table();
    source.table().setHideDeleted(true);
    int copied = 0;
    for (bool ok = source.first(); ok; ok = source.next()) {
        if (!take(source))
            continue;
        xb::Record rec = t.blank();
        for (size_t k = 0; k < sourceIndex.size(); ++k) {
            if (layout[k].isMemo())
                t.setMemo(rec, int(k), source.table().memo(source.record(), sourceIndex[k]));
            else
                t.setValue(rec, int(k), source.table().fieldValue(source.record(), sourceIndex[k]));
        }
        out->append(rec);
        ++copied;
    }
    return copied;
}

// The folder's own laboratory id: the setting IDENT.
inline QString FolderLabId(const QString& folder)
{
    auto codes = OpenSource(folder, QStringLiteral("NMK50.DBF"));
    for (bool ok = codes->first(); ok; ok = codes->next())
        if (Stored(*codes, "T") == "*" && Trimmed(Stored(*codes, "KODE")) == "IDENT")
            return QString::fromStdString(Trimmed(Stored(*codes, "TEKST")));
    return {};
}

// Writes the exchange file `zipPath` from the series of `folder`.
inline TWritten WriteExchangeFile(const QString& folder, const QString& zipPath, const TOptions& options)
{
    TWritten written;
    written.labId = options.labId.isEmpty() ? FolderLabId(folder) : options.labId;
    QTemporaryDir work;
    if (!work.isValid())
        throw std::runtime_error("kunne ikke lage en midlertidig mappe");
    auto out = [&](const char* name) { return QDir(work.path()).filePath(QString::fromLatin1(name)).toStdString(); };

    // The laboratory's id.
    xb::Table::create(out("zorlab.dbf"), xb::Table::parseFieldDefinitions("LAB,C,4,0"));
    {
        auto lab = xb::Cursor::openWithoutIndexes(out("zorlab.dbf"), xb::OpenMode::Exclusive);
        xb::Record rec = lab->table().blank();
        lab->table().setValue(rec, 0, xb::Value::chars(xb::fromUtf8(written.labId.toStdString(), xb::CodePage::Cp850)));
        lab->append(rec);
    }

    // The series, and the addressees and years they name.
    std::set<std::string> chosen, addressees, years;
    std::set<std::string> wanted;
    for (const QString& s : options.series) {
        const QString yy = s.section(QLatin1Char('/'), 0, 0).trimmed();
        const QString nr = s.section(QLatin1Char('/'), 1).trimmed();
        wanted.insert(yy.toStdString() + "/" + nr.toStdString());
    }
    auto series = OpenSource(folder, QStringLiteral("NMKJR.DBF"));
    written.series = CopyTable(*series, out("zorjr.dbf"), {}, [&](xb::Cursor& c) {
        const std::string paar = Stored(c, "PAAR");
        const std::string jrnlnr = Stored(c, "JRNLNR");
        if (!wanted.empty() && !wanted.count(Trimmed(paar) + "/" + Trimmed(jrnlnr)))
            return false;
        chosen.insert(paar + jrnlnr);
        years.insert(paar);
        addressees.insert(Stored(c, "REKV"));
        if (!Trimmed(Stored(c, "KUNDE")).empty())
            addressees.insert(Stored(c, "KUNDE"));
        return true;
    });

    // The samples, one table per series year.
    for (const std::string& yy : years) {
        const QString year = QString::fromStdString(yy);
        const QString target = QStringLiteral("ZOR20") + year + QStringLiteral(".DBF");
        std::set<std::string> seen;
        auto take = [&](xb::Cursor& c) {
            const std::string paar = Stored(c, "PAAR");
            const std::string key = paar + Stored(c, "JRNLNR") + Stored(c, "PRVNR") + Stored(c, "PARNR");
            if (paar != yy || !chosen.count(paar + Stored(c, "JRNLNR")) || seen.count(key))
                return false;
            seen.insert(key);
            return true;
        };
        auto inWork = OpenSource(folder, QStringLiteral("NMK21.DBF"), false);
        auto ofYear = OpenSource(folder, QStringLiteral("NMK20") + year + QStringLiteral(".DBF"), false);
        if (!inWork && !ofYear)
            continue;
        // The year's table first (its layout is the exchange layout), then the samples in work.
        xb::Cursor& first = ofYear ? *ofYear : *inWork;
        written.samples += CopyTable(first, QDir(work.path()).filePath(target).toStdString(), {}, take);
        if (ofYear && inWork) {
            auto samples = xb::Cursor::openWithoutIndexes(QDir(work.path()).filePath(target).toStdString(),
                                                          xb::OpenMode::Exclusive);
            xb::Table& t = samples->table();
            const xb::Schema& from = inWork->table().schema();
            for (bool ok = inWork->first(); ok; ok = inWork->next()) {
                if (!take(*inWork))
                    continue;
                xb::Record rec = t.blank();
                for (size_t k = 0; k < t.schema().fields.size(); ++k) {
                    const int i = from.find(t.schema().fields[k].name);
                    if (i < 0)
                        continue;
                    if (t.schema().fields[k].isMemo())
                        t.setMemo(rec, int(k), inWork->table().memo(inWork->record(), i));
                    else
                        t.setValue(rec, int(k), inWork->table().fieldValue(inWork->record(), i));
                }
                samples->append(rec);
                ++written.samples;
            }
        }
    }

    // The laboratory's codes: materials and analyses only.
    auto codes = OpenSource(folder, QStringLiteral("NMK50.DBF"));
    CopyTable(*codes, out("zor50.dbf"), {}, [](xb::Cursor& c) {
        const std::string t = Stored(c, "T");
        return t == "D" || t == "E";
    });

    // The addressees the series name, and their sampling places.
    auto adr = OpenSource(folder, QStringLiteral("NMKADR.DBF"));
    CopyTable(*adr, out("zor51.dbf"),
              {"REKV", "VIRID", "NAVN", "NAVN2", "ADR2", "ADRESSE", "POSTNR", "KOMMUNENR", "TELEFON", "TELEFAX",
               "EPOST", "KJEDE", "SAKSBEH"},
              [&](xb::Cursor& c) { return addressees.count(Stored(c, "REKV")) > 0; });
    auto places = OpenSource(folder, QStringLiteral("NMK60.DBF"));
    CopyTable(*places, out("zor60.dbf"), {}, [&](xb::Cursor& c) { return addressees.count(Stored(c, "REKV")) > 0; });

    // The laboratory's system names its fixed tables in small letters and
    // its year tables in capitals.
    zv::office::ZipPackage zip;
    for (const QString& name : QDir(work.path()).entryList(QDir::Files, QDir::Name)) {
        QFile file(QDir(work.path()).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("kunne ikke lese " + name.toStdString());
        zip.setEntry(name.startsWith(QLatin1String("ZOR20")) ? name : name.toLower(), file.readAll());
    }
    zip.write(zipPath);
    return written;
}

} // namespace labzip
