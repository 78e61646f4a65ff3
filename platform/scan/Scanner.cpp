/*
 * Wraps the SANE C library for the scan layer. Sane objects share one library start, counted under
 * a process-wide mutex, so that only the first object initialises SANE and only the last one shuts
 * it down. ScanDevice holds one open handle in Impl and reaches options by name through
 * Impl::option, re-scanning the descriptors on every call. scan() reads the feeder flag and
 * resolution once, then calls readPage until a page reports stop or the source is a flatbed.
 * readPage starts each frame, collects its bytes, assembles the frames with ImageFromFrames, and
 * turns any failing SANE status into a ScanError.
 */
#include "Scanner.h"

#include "ScanFrames.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QByteArray>
#include <QMutex>

#include <cstring>
#include <optional>

namespace zv::scan {

namespace {

// One page of a scanner can hold at most this much data (A3 in colour at
// 1200 dpi stays well below it); more is a device gone wrong.
constexpr qint64 kMaxFrameBytes = qint64(1) << 30;

// Statuses without a text of their own fall back to the library's own description.
QString StatusText(SANE_Status status)
{
    switch (status) {
    case SANE_STATUS_DEVICE_BUSY:
        return QStringLiteral("Skanneren er opptatt.");
    case SANE_STATUS_JAMMED:
        return QStringLiteral("Papiret har satt seg fast i skanneren.");
    case SANE_STATUS_NO_DOCS:
        return QStringLiteral("Det ligger ingen ark i arkmateren.");
    case SANE_STATUS_COVER_OPEN:
        return QStringLiteral("Lokket på skanneren er åpent.");
    case SANE_STATUS_IO_ERROR:
        return QStringLiteral("Feil i forbindelsen med skanneren.");
    case SANE_STATUS_NO_MEM:
        return QStringLiteral("Det er ikke nok minne til å skanne.");
    case SANE_STATUS_ACCESS_DENIED:
        return QStringLiteral("Du har ikke tilgang til skanneren.");
    case SANE_STATUS_INVAL:
        return QStringLiteral("Skanneren godtar ikke innstillingene.");
    case SANE_STATUS_UNSUPPORTED:
        return QStringLiteral("Skanneren kan ikke dette.");
    default:
        return QStringLiteral("Skanneren meldte: %1").arg(QString::fromUtf8(sane_strstatus(status)));
    }
}

// The context and the scanner's reason are joined by a carriage return, as the other ScanError
// texts in this layer are.
[[noreturn]] void Fail(const QString& what, SANE_Status status)
{
    throw ScanError(what + QLatin1Char('\r') + StatusText(status));
}

// A function-local static, so every Sane object shares the same mutex no matter which object is
// constructed first.
QMutex& LibraryLock()
{
    static QMutex lock;
    return lock;
}
// The number of live Sane objects. It is read and changed only while LibraryLock is held.
int& LibraryUsers()
{
    static int users = 0;
    return users;
}

FrameKind KindOf(SANE_Frame frame)
{
    // Grey and any frame type not listed map to Gray.
    switch (frame) {
    case SANE_FRAME_RGB:
        return FrameKind::Rgb;
    case SANE_FRAME_RED:
        return FrameKind::Red;
    case SANE_FRAME_GREEN:
        return FrameKind::Green;
    case SANE_FRAME_BLUE:
        return FrameKind::Blue;
    default:
        return FrameKind::Gray;
    }
}

} // namespace

QString ScanDeviceInfo::label() const
{
    // With both vendor and model empty, the joined " " trims to nothing and the device name is
    // shown instead.
    const QString shown = (vendor + QLatin1Char(' ') + model).trimmed();
    return shown.isEmpty() ? name : shown;
}

// ---------------------------------------------------------------- the library

Sane::Sane()
{
    QMutexLocker locked(&LibraryLock());
    // Only the first user starts the library. The count rises only after sane_init succeeds, and a
    // constructor that throws runs no destructor, so a failed start leaves the count at zero.
    if (LibraryUsers() == 0) {
        SANE_Int version = 0;
        if (const SANE_Status status = sane_init(&version, nullptr); status != SANE_STATUS_GOOD)
            Fail(QStringLiteral("Skannerbiblioteket (SANE) kunne ikke startes."), status);
    }
    ++LibraryUsers();
}

Sane::~Sane()
{
    QMutexLocker locked(&LibraryLock());
    // The last object to go calls sane_exit.
    if (--LibraryUsers() == 0)
        sane_exit();
}

QVector<ScanDeviceInfo> Sane::devices() const
{
    const SANE_Device** list = nullptr;
    // Passing SANE_FALSE for local-only asks for network scanners too.
    if (const SANE_Status status = sane_get_devices(&list, SANE_FALSE); status != SANE_STATUS_GOOD)
        Fail(QStringLiteral("Fant ikke skannerne."), status);
    QVector<ScanDeviceInfo> found;
    // The list ends with a null entry. A null list yields no devices.
    for (int i = 0; list && list[i]; ++i)
        found.push_back({QString::fromUtf8(list[i]->name), QString::fromUtf8(list[i]->vendor),
                         QString::fromUtf8(list[i]->model), QString::fromUtf8(list[i]->type)});
    return found;
}

// ---------------------------------------------------------------- one scanner

struct ScanDevice::Impl {
    SANE_Handle handle = nullptr;
    QString name;

    // The option of that name, with its number; nothing when the scanner
    // has none, or has it switched off.
    std::optional<std::pair<SANE_Int, const SANE_Option_Descriptor*>> option(const char* wanted) const
    {
        // Option 0 holds the total number of options, itself included, so the search runs from 1
        // to count-1 and returns the first active option with that name.
        SANE_Int count = 0;
        if (sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
            return std::nullopt;
        for (SANE_Int i = 1; i < count; ++i) {
            const SANE_Option_Descriptor* o = sane_get_option_descriptor(handle, i);
            if (o && o->name && std::strcmp(o->name, wanted) == 0 && SANE_OPTION_IS_ACTIVE(o->cap))
                return std::pair{i, o};
        }
        return std::nullopt;
    }

    // Fixed-point words are converted. Integer words are used as they are, and FromDouble
    // truncates toward zero for them.
    static double ToDouble(const SANE_Option_Descriptor* o, SANE_Word w)
    {
        return o->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
    }
    static SANE_Word FromDouble(const SANE_Option_Descriptor* o, double v)
    {
        return o->type == SANE_TYPE_FIXED ? SANE_FIX(v) : SANE_Word(v);
    }

    void set(SANE_Int index, void* value, const QString& what)
    {
        // The info flags the backend sets are not read.
        SANE_Int info = 0;
        if (const SANE_Status status = sane_control_option(handle, index, SANE_ACTION_SET_VALUE, value, &info);
            status != SANE_STATUS_GOOD)
            Fail(what, status);
    }

    struct Read {
        std::optional<ScannedPage> page;
        // A cancelled read or an empty feeder gives no page and sets stop.
        bool stop = false;   // cancelled, or the feeder is empty
    };
    Read readPage(const std::function<bool(int)>& keepGoing, int pagesDone, bool feeder, int dpi);
};

ScanDevice::ScanDevice(const Sane&, const QString& name) : d_(std::make_unique<Impl>())
{
    d_->name = name;
    // The handle is reset to null before throwing.
    if (const SANE_Status status = sane_open(name.toUtf8().constData(), &d_->handle); status != SANE_STATUS_GOOD) {
        d_->handle = nullptr;
        Fail(QStringLiteral("Kunne ikke åpne skanneren %1.").arg(name), status);
    }
}

ScanDevice::~ScanDevice()
{
    // Only a handle that was opened gets closed.
    if (d_->handle)
        sane_close(d_->handle);
}

QStringList ScanDevice::choices(const char* option) const
{
    const auto o = d_->option(option);
    // Only string options constrained to a string list qualify. That list ends with a null entry.
    if (!o || o->second->type != SANE_TYPE_STRING || o->second->constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return {};
    QStringList values;
    for (const SANE_String_Const* s = o->second->constraint.string_list; s && *s; ++s)
        values << QString::fromUtf8(*s);
    return values;
}

QString ScanDevice::choice(const char* option) const
{
    const auto o = d_->option(option);
    if (!o || o->second->type != SANE_TYPE_STRING || o->second->size <= 0)
        return {};
    // The zero-filled buffer of the option's size makes the value end at its first zero byte.
    QByteArray value(o->second->size, '\0');
    if (sane_control_option(d_->handle, o->first, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
        return {};
    return QString::fromUtf8(value.constData());
}

void ScanDevice::setChoice(const char* option, const QString& value)
{
    const auto o = d_->option(option);
    if (!o || o->second->type != SANE_TYPE_STRING || !SANE_OPTION_IS_SETTABLE(o->second->cap))
        return;
    QByteArray text = value.toUtf8();
    // The text plus its terminating zero must fit the option's size: size 8 takes at most 7 bytes.
    // The text is then padded with zeros to the full size.
    if (text.size() >= o->second->size)
        throw ScanError(QStringLiteral("Skanneren godtar ikke verdien %1.").arg(value));
    text.resize(o->second->size, '\0');
    d_->set(o->first, text.data(), QStringLiteral("Skanneren godtar ikke verdien %1.").arg(value));
}

QVector<int> ScanDevice::resolutions() const
{
    const auto o = d_->option(SANE_NAME_SCAN_RESOLUTION);
    if (!o || (o->second->type != SANE_TYPE_INT && o->second->type != SANE_TYPE_FIXED))
        return {};
    const SANE_Option_Descriptor* desc = o->second;
    QVector<int> values;
    if (desc->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        const SANE_Word* list = desc->constraint.word_list;
        // The first word of a word list is its count, so entries run from 1 to list[0].
        for (SANE_Word i = 1; list && i <= list[0]; ++i)
            values << qRound(Impl::ToDouble(desc, list[i]));
    } else if (desc->constraint_type == SANE_CONSTRAINT_RANGE) {
        const double low = Impl::ToDouble(desc, desc->constraint.range->min);
        const double high = Impl::ToDouble(desc, desc->constraint.range->max);
        // For a range such as 50..600 this offers 75, 100, 150, 200, 300, 400 and 600. A range
        // holding none of the steps offers only its rounded minimum.
        for (int step : {75, 100, 150, 200, 300, 400, 600, 1200})
            if (step >= low && step <= high)
                values << step;
        if (values.isEmpty())
            values << qRound(low);
    } else {
        values << resolution();
    }
    return values;
}

int ScanDevice::resolution() const
{
    const auto o = d_->option(SANE_NAME_SCAN_RESOLUTION);
    if (!o || o->second->size < SANE_Int(sizeof(SANE_Word)))
        return 0;
    SANE_Word value = 0;
    // A value two words long holds separate x and y resolutions, and it is reported as 0.
    if (o->second->size != SANE_Int(sizeof(SANE_Word)))
        return 0;   // one resolution per axis: not something a document scanner offers
    if (sane_control_option(d_->handle, o->first, SANE_ACTION_GET_VALUE, &value, nullptr) != SANE_STATUS_GOOD)
        return 0;
    return qRound(Impl::ToDouble(o->second, value));
}

void ScanDevice::setResolution(int dpi)
{
    const auto o = d_->option(SANE_NAME_SCAN_RESOLUTION);
    // A resolution that cannot be set, or that has one value per axis, is left unchanged without
    // an error.
    if (!o || !SANE_OPTION_IS_SETTABLE(o->second->cap) || o->second->size != SANE_Int(sizeof(SANE_Word)))
        return;
    SANE_Word value = Impl::FromDouble(o->second, dpi);
    d_->set(o->first, &value, QStringLiteral("Skanneren godtar ikke oppløsningen %1 dpi.").arg(dpi));
}

bool ScanDevice::feedsSheets() const
{
    return IsFeederSource(choice(kSourceOption));
}

ScanDevice::Impl::Read ScanDevice::Impl::readPage(const std::function<bool(int)>& keepGoing, int pagesDone,
                                                  bool feeder, int dpi)
{
    QVector<Frame> frames;
    // One 64 KiB buffer is reused for every read of every frame.
    QByteArray buffer(64 * 1024, '\0');
    for (;;) {
        const SANE_Status started = sane_start(handle);
        // NO_DOCS ends the scan quietly only for a feeder, after at least one page, and before any
        // frame of this page. On the first sheet it is an error that says the feeder is empty.
        if (started == SANE_STATUS_CANCELLED || (started == SANE_STATUS_NO_DOCS && feeder && pagesDone > 0 && frames.isEmpty()))
            return {std::nullopt, true};
        if (started != SANE_STATUS_GOOD)
            Fail(QStringLiteral("Skanningen kunne ikke starte."), started);
        SANE_Parameters p{};
        if (const SANE_Status status = sane_get_parameters(handle, &p); status != SANE_STATUS_GOOD)
            Fail(QStringLiteral("Skanneren oppga ikke bildets format."), status);
        Frame frame{{KindOf(p.format), p.bytes_per_line, p.pixels_per_line, p.depth}, {}};
        // Lines can be unknown (not positive), so the buffer is reserved only when the size is
        // known and within kMaxFrameBytes.
        if (p.lines > 0 && p.bytes_per_line > 0 && qint64(p.lines) * p.bytes_per_line <= kMaxFrameBytes)
            frame.data.reserve(qsizetype(p.lines) * p.bytes_per_line);
        for (;;) {
            SANE_Int length = 0;
            const SANE_Status status =
                sane_read(handle, reinterpret_cast<SANE_Byte*>(buffer.data()), SANE_Int(buffer.size()), &length);
            if (status == SANE_STATUS_EOF)
                break;
            if (status == SANE_STATUS_CANCELLED)
                return {std::nullopt, true};
            if (status != SANE_STATUS_GOOD)
                Fail(QStringLiteral("Skanningen stoppet."), status);
            frame.data.append(buffer.constData(), length);
            // The limit is checked after each append, so a device that sends without end is
            // stopped at 1 GiB.
            if (frame.data.size() > kMaxFrameBytes)
                throw ScanError(QStringLiteral("Skanneren sendte en side som er for stor."));
            // keepGoing is asked after every chunk. When it returns false, the partial page is
            // dropped and stop is reported.
            if (keepGoing && !keepGoing(pagesDone)) {
                sane_cancel(handle);
                return {std::nullopt, true};
            }
        }
        frames << frame;
        // Three-pass colour loops three times, and each frame needs its own sane_start.
        if (p.last_frame)
            break;
    }
    QImage image = ImageFromFrames(frames);
    if (image.isNull())
        throw ScanError(QStringLiteral("Skanneren sendte et bilde programmet ikke kan lese."));
    if (dpi > 0) {
        // Qt stores the resolution per metre: 300 dpi / 0.0254 is about 11811.02, which rounds to
        // 11811.
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
    }
    return {ScannedPage{image, dpi}, false};
}

QVector<ScannedPage> ScanDevice::scan(const std::function<bool(int)>& keepGoing)
{
    // However the scan ends, the scanner's job ends with it.
    struct EndJob {
        SANE_Handle handle;
        ~EndJob() { sane_cancel(handle); }
    } endJob{d_->handle};
    // The feeder flag and the resolution are read once and apply to every page of this scan.
    const bool feeder = feedsSheets();
    const int dpi = resolution();
    QVector<ScannedPage> pages;
    for (;;) {
        Impl::Read read = d_->readPage(keepGoing, int(pages.size()), feeder, dpi);
        if (read.page)
            pages << *read.page;
        // A flatbed stops after one read. A feeder goes on until a read reports stop, and the
        // pages gathered before a cancel are returned.
        if (read.stop || !feeder)
            break;
    }
    return pages;
}

} // namespace zv::scan
