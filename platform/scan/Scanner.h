// zv::scan: scanners reached through SANE, the desktop's scanner library.
//
// `Sane` starts the library while an object lives (objects may nest; the
// library stops with the last one) and lists the scanners it finds.
// `ScanDevice` is one open scanner: its source, colour mode and resolution
// are chosen by the names and values the scanner offers, and `scan()` reads
// what the source holds: one page from a flatbed, every sheet from a
// document feeder. A scan always ends the device's job (also after an error),
// so the scanner is free for the next one.
//
// Every failure throws ScanError with a Norwegian text that names the
// scanner's own reason (paper jam, cover open, busy, ...). A scan the user
// cancels ends without error and keeps the pages read before.
#pragma once

#include "ScanError.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

namespace zv::scan {

struct ScanDeviceInfo {
    QString name;     // what ScanDevice opens ("test:0", "airscan:e0:Kontor")
    QString vendor;
    QString model;
    QString type;
    // "Vendor Model" as the user knows it, the name when both are empty.
    QString label() const;
};

struct ScannedPage {
    QImage image;
    int dpi = 0;   // the scan's resolution, which gives the page its paper size
};

class Sane {
public:
    Sane();   // throws ScanError when the library cannot start
    ~Sane();
    Sane(const Sane&) = delete;
    Sane& operator=(const Sane&) = delete;

    // The scanners found now (local and on the network, as SANE's own
    // configuration allows).
    QVector<ScanDeviceInfo> devices() const;
};

// The option names SANE gives the common settings.
inline constexpr const char* kSourceOption = "source";
inline constexpr const char* kModeOption = "mode";

class ScanDevice {
public:
    // Opens the scanner `name` (throws ScanError).
    ScanDevice(const Sane& sane, const QString& name);
    ~ScanDevice();
    ScanDevice(const ScanDevice&) = delete;
    ScanDevice& operator=(const ScanDevice&) = delete;

    // The values a text option offers (empty when the scanner has no such
    // option or no fixed list), and its value now.
    QStringList choices(const char* option) const;
    QString choice(const char* option) const;
    // Sets a text option; an option the scanner lacks, or cannot set, is
    // left as it is. Throws ScanError when the scanner refuses the value.
    void setChoice(const char* option, const QString& value);

    // The resolutions (dots per inch) the scanner offers, the usual steps
    // within its range, and the one set now.
    QVector<int> resolutions() const;
    int resolution() const;
    void setResolution(int dpi);

    // Whether the chosen source is a document feeder.
    bool feedsSheets() const;

    // Reads the pages of one scan. `keepGoing` (pages done so far) is asked
    // while the data come in; false cancels the page being read.
    QVector<ScannedPage> scan(const std::function<bool(int)>& keepGoing = {});

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace zv::scan
