/*
 * Each finished page is turned into bytes in a reused buffer and appended to a temporary file, and
 * its start offset is kept; pageAt seeks to that offset, reads up to the next page's offset (or to
 * end_ for the last page) and decodes the bytes again. Fonts and images are not written; each item
 * stores an index into the fonts_ and images_ tables kept in memory. Page-number items keep their
 * caption and "of" word, and their text is filled in only when the page is read, from the page
 * count at that moment. writeItem and pageAt must read and write the same fields in the same
 * order.
 */
#include "PageStore.h"

#include <QDir>

#include <cstring>

namespace zv::report {

namespace {

// Pages go out and come back in the machine's own byte order: the file lives
// only as long as this process. Plain copies, no stream machinery: a report of
// ten thousand pages writes and reads each item twice.
class Writer {
public:
    explicit Writer(QByteArray& to) : to_(to) {}
    // Copies the value's raw bytes in the machine's layout, so it suits only plain values such as
    // integers, bool, double and QRgb.
    template <typename T> void put(T value) { to_.append(reinterpret_cast<const char*>(&value), sizeof value); }
    void put(const QRectF& r)
    {
        // A rectangle always takes four doubles, x, y, width and height: 32 bytes.
        const double v[4] = {r.x(), r.y(), r.width(), r.height()};
        to_.append(reinterpret_cast<const char*>(v), sizeof v);
    }
    void put(const QString& s)
    {
        // A string is a 32-bit count of QChars followed by its UTF-16 units; "ab" takes 4 + 4 = 8
        // bytes.
        put(qint32(s.size()));
        to_.append(reinterpret_cast<const char*>(s.constData()), s.size() * qsizetype(sizeof(QChar)));
    }

private:
    QByteArray& to_;
};

// Reads what Writer wrote; a short or damaged page leaves ok() false.
class Reader {
public:
    explicit Reader(const QByteArray& from) : at_(from.constData()), end_(from.constData() + from.size()) {}
    bool ok() const { return ok_; }
    template <typename T> T get()
    {
        // Value-initialised, so a read past the end gives zero rather than leftover memory.
        T value{};
        take(&value, sizeof value);
        return value;
    }
    QRectF rect()
    {
        double v[4] = {};
        take(v, sizeof v);
        return QRectF(v[0], v[1], v[2], v[3]);
    }
    QString string()
    {
        const qint32 n = get<qint32>();
        // The length is checked against the bytes left before any copy; n = 10 with 12 bytes left
        // needs 20 bytes and fails.
        if (n < 0 || qsizetype(n) * qsizetype(sizeof(QChar)) > end_ - at_) {
            ok_ = false;
            return {};
        }
        QString s(reinterpret_cast<const QChar*>(at_), n);
        at_ += qsizetype(n) * qsizetype(sizeof(QChar));
        return s;
    }

private:
    void take(void* to, size_t n)
    {
        // Once one read fails, every later read fails too and leaves its target unchanged, so
        // pageAt can read a run of fields and test ok() once.
        if (!ok_ || end_ - at_ < qsizetype(n)) {
            ok_ = false;
            return;
        }
        std::memcpy(to, at_, n);
        at_ += n;
    }
    const char* at_;
    const char* end_;
    bool ok_ = true;
};

// What one item needs on disk; a font or picture by its number in the store.
void writeItem(Writer& out, const Item& item, int font, int image)
{
    // pageAt reads these fields back in exactly this order; adding or moving one here means the
    // same change there.
    out.put(quint8(item.kind));
    out.put(item.rect);
    out.put(item.text);
    out.put(qint32(font));
    out.put(qint32(item.align));
    out.put(item.wrap);
    out.put(item.pen);
    out.put(item.color.rgba());
    // The fill's bytes are written even when it is invalid, so each item keeps the same layout; on
    // reading, the flag decides whether the colour is restored or left as an invalid QColor.
    out.put(item.fill.isValid());
    out.put(item.fill.rgba());
    out.put(qint32(image));
    out.put(item.keepAspect);
    out.put(quint32(item.bars.size()));
    for (const QRectF& bar : item.bars)
        out.put(bar);
    out.put(quint8(item.pageNumber));
    // Caption and "of" word are only present for page-number items; pageAt reads them under the
    // same condition.
    if (item.pageNumber != Item::PageNumber::None) {
        out.put(item.caption);
        out.put(item.ofWord);
    }
}

} // namespace

PageStore::PageStore(QString name, QString title, PageSetup setup)
    : name_(std::move(name)), title_(std::move(title)), setup_(setup),
      file_(QDir(QDir::tempPath()).filePath(QStringLiteral("zorvo-sider-XXXXXX.tmp")))
{
    // Opening the QTemporaryFile creates it under a unique name made from the XXXXXX pattern; the
    // file is removed when file_ is destroyed.
    if (!file_.open())
        throw ReportError(QStringLiteral("Kunne ikke lage en midlertidig fil for rapportens sider i %1")
                              .arg(QDir::tempPath()));
}

PageStore::~PageStore() = default;

void PageStore::add(Page&& page)
{
    buffer_.resize(0);   // keeps its room for the next page
    {
        Writer out(buffer_);
        out.put(quint32(page.items.size()));
        for (const Item& item : page.items) {
            // A linear search by equality; a font not seen before is appended, so indices already
            // written stay valid.
            int font = -1;
            for (size_t i = 0; i < fonts_.size() && font < 0; ++i)
                if (fonts_[i] == item.font)
                    font = int(i);
            if (font < 0) {
                fonts_.push_back(item.font);
                font = int(fonts_.size()) - 1;
            }
            int image = -1;
            if (!item.image.isNull()) {
                // Images are matched by cacheKey, so copies that share one image's data are stored
                // once; a separate image with the same pixels gets its own entry.
                const auto known = imageIndex_.constFind(item.image.cacheKey());
                if (known != imageIndex_.constEnd()) {
                    image = known.value();
                } else {
                    images_.push_back(item.image);
                    image = int(images_.size()) - 1;
                    imageIndex_.insert(item.image.cacheKey(), image);
                }
            }
            writeItem(out, item, font, image);
        }
    }
    // Writes at end_ and not at the current position, because pageAt moves the file position while
    // reading.
    const qint64 at = end_;
    if ((file_.pos() != at && !file_.seek(at)) || file_.write(buffer_) != buffer_.size())
        throw ReportError(QStringLiteral("Kunne ikke skrive rapportens sider til %1: %2")
                              .arg(file_.fileName(), file_.errorString()));
    // The offset is recorded only after a full write, so a failed add leaves pageCount unchanged.
    offsets_.push_back(at);
    end_ = at + buffer_.size();
}

Page PageStore::pageAt(int index) const
{
    const qint64 from = offsets_.at(size_t(index));
    // A page's length is the distance to the next page's offset; with offsets 0 and 900 and end_
    // 1700, page 1 reads 800 bytes.
    const qint64 to = size_t(index) + 1 < offsets_.size() ? offsets_[size_t(index) + 1] : end_;
    // The flush pushes bytes that add may still hold in QFile's buffer into the file before the
    // seek back.
    if (!file_.flush() || !file_.seek(from))
        throw ReportError(QStringLiteral("Kunne ikke lese rapportens sider fra %1").arg(file_.fileName()));
    buffer_ = file_.read(to - from);
    if (buffer_.size() != to - from)
        throw ReportError(QStringLiteral("Kunne ikke lese rapportens sider fra %1").arg(file_.fileName()));
    Reader in(buffer_);
    const quint32 count = in.get<quint32>();
    // Each item takes more than 64 bytes: a count past that is damage.
    if (!in.ok() || count > quint32(buffer_.size() / 64))
        throw ReportError(QStringLiteral("Rapportens sider i %1 kan ikke leses").arg(file_.fileName()));
    Page page;
    page.items.resize(count);
    for (Item& item : page.items) {
        item.kind = Item::Kind(in.get<quint8>());
        item.rect = in.rect();
        item.text = in.string();
        const qint32 font = in.get<qint32>();
        item.align = in.get<qint32>();
        item.wrap = in.get<bool>();
        item.pen = in.get<double>();
        item.color = QColor::fromRgba(in.get<QRgb>());
        const bool hasFill = in.get<bool>();
        const QRgb fill = in.get<QRgb>();
        item.fill = hasFill ? QColor::fromRgba(fill) : QColor();
        const qint32 image = in.get<qint32>();
        item.keepAspect = in.get<bool>();
        const quint32 bars = in.get<quint32>();
        // An image index of -1 means no picture; each bar takes 32 bytes, which bounds the bar
        // count the same way as the item count.
        if (!in.ok() || font < 0 || size_t(font) >= fonts_.size() || image >= qint32(images_.size()) ||
            bars > quint32(buffer_.size() / 32))
            throw ReportError(QStringLiteral("Rapportens sider i %1 kan ikke leses").arg(file_.fileName()));
        item.font = fonts_[size_t(font)];
        if (image >= 0)
            item.image = images_[size_t(image)];
        item.bars.resize(bars);
        for (QRectF& bar : item.bars)
            bar = in.rect();
        item.pageNumber = Item::PageNumber(in.get<quint8>());
        if (item.pageNumber != Item::PageNumber::None) {
            item.caption = in.string();
            item.ofWord = in.string();
            // The page number is 1-based, and the count is taken at read time, so a page read
            // before later pages are added shows a smaller total.
            item = resolved(item, index + 1, pageCount());
        }
    }
    // Catches a short read in the bars or strings of the last item, which the checks inside the
    // loop do not cover.
    if (!in.ok())
        throw ReportError(QStringLiteral("Rapportens sider i %1 kan ikke leses").arg(file_.fileName()));
    return page;
}

} // namespace zv::report
