#include "PageStore.h"

#include <QDataStream>
#include <QDir>

namespace zv::report {

namespace {

// What one item needs on disk; a font or picture by its number in the store.
void writeItem(QDataStream& out, const Item& item, int font, int image)
{
    out << quint8(item.kind) << item.rect << item.text << qint32(font) << qint32(item.align) << item.wrap
        << item.pen << item.color.rgba() << item.fill.isValid() << item.fill.rgba() << qint32(image)
        << item.keepAspect << quint32(item.bars.size());
    for (const QRectF& bar : item.bars)
        out << bar;
    out << quint8(item.pageNumber);
    if (item.pageNumber != Item::PageNumber::None)
        out << item.caption << item.ofWord;
}

} // namespace

PageStore::PageStore(QString name, QString title, PageSetup setup)
    : name_(std::move(name)), title_(std::move(title)), setup_(setup),
      file_(QDir(QDir::tempPath()).filePath(QStringLiteral("zorvo-sider-XXXXXX.tmp")))
{
    if (!file_.open())
        throw ReportError(QStringLiteral("Kunne ikke lage en midlertidig fil for rapportens sider i %1")
                              .arg(QDir::tempPath()));
}

PageStore::~PageStore() = default;

void PageStore::add(Page&& page)
{
    buffer_.clear();
    {
        QDataStream out(&buffer_, QIODevice::WriteOnly);
        out.setFloatingPointPrecision(QDataStream::DoublePrecision);
        out << quint32(page.items.size());
        for (const Item& item : page.items) {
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
    const qint64 at = end_;
    if ((file_.pos() != at && !file_.seek(at)) || file_.write(buffer_) != buffer_.size())
        throw ReportError(QStringLiteral("Kunne ikke skrive rapportens sider til %1: %2")
                              .arg(file_.fileName(), file_.errorString()));
    offsets_.push_back(at);
    end_ = at + buffer_.size();
}

Page PageStore::pageAt(int index) const
{
    const qint64 from = offsets_.at(size_t(index));
    const qint64 to = size_t(index) + 1 < offsets_.size() ? offsets_[size_t(index) + 1] : end_;
    if (!file_.flush() || !file_.seek(from))
        throw ReportError(QStringLiteral("Kunne ikke lese rapportens sider fra %1").arg(file_.fileName()));
    buffer_ = file_.read(to - from);
    if (buffer_.size() != to - from)
        throw ReportError(QStringLiteral("Kunne ikke lese rapportens sider fra %1").arg(file_.fileName()));
    QDataStream in(buffer_);
    in.setFloatingPointPrecision(QDataStream::DoublePrecision);
    quint32 count = 0;
    in >> count;
    Page page;
    page.items.resize(count);
    for (Item& item : page.items) {
        quint8 kind = 0, pageNumber = 0;
        qint32 font = 0, align = 0, image = -1;
        QRgb color = 0, fill = 0;
        bool hasFill = false;
        quint32 bars = 0;
        in >> kind >> item.rect >> item.text >> font >> align >> item.wrap >> item.pen >> color >> hasFill >> fill >>
            image >> item.keepAspect >> bars;
        item.kind = Item::Kind(kind);
        item.font = fonts_.at(size_t(font));
        item.align = align;
        item.color = QColor::fromRgba(color);
        item.fill = hasFill ? QColor::fromRgba(fill) : QColor();
        if (image >= 0)
            item.image = images_.at(size_t(image));
        item.bars.resize(bars);
        for (QRectF& bar : item.bars)
            in >> bar;
        in >> pageNumber;
        item.pageNumber = Item::PageNumber(pageNumber);
        if (item.pageNumber != Item::PageNumber::None) {
            in >> item.caption >> item.ofWord;
            item = resolved(item, index + 1, pageCount());
        }
    }
    if (in.status() != QDataStream::Ok)
        throw ReportError(QStringLiteral("Rapportens sider i %1 kan ikke leses").arg(file_.fileName()));
    return page;
}

} // namespace zv::report
