// zv::report::PageStore: the pages of a long report kept in a private
// temporary file instead of memory, one page written as it is finished and
// read back when an output paints it (in any order, so the preview can jump).
// Fonts and pictures that repeat on every page are kept once.
//
// The file is removed when the store is destroyed.
#pragma once

#include "Document.h"

#include <QFile>
#include <QMap>
#include <QTemporaryFile>

#include <memory>
#include <vector>

namespace zv::report {

class PageStore : public PageSource, public PageSink {
public:
    // Throws ReportError when no temporary file can be made.
    PageStore(QString name, QString title, PageSetup setup);
    ~PageStore() override;

    QString docName() const override { return name_; }
    QString docTitle() const override { return title_; }
    const PageSetup& pageSetup() const override { return setup_; }
    int pageCount() const override { return int(offsets_.size()); }
    Page pageAt(int index) const override;
    void add(Page&& page) override;

    QStringList warnings;

private:
    QString name_;
    QString title_;
    PageSetup setup_;
    mutable QTemporaryFile file_;
    std::vector<qint64> offsets_;
    qint64 end_ = 0;
    std::vector<FontSpec> fonts_;
    std::vector<QImage> images_;
    QMap<qint64, int> imageIndex_;   // QImage::cacheKey -> index
    mutable QByteArray buffer_;
};

} // namespace zv::report
