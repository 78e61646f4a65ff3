#include "GridExport.h"

#include "sys/Dialogs.h"
#include "sys/Folders.h"
#include "sys/Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QTableView>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

QStringList GridContent::rowTexts(zv::db::Bookmark b) const
{
    QStringList out;
    dataSet->visitRow(b, [&] {
        for (zv::db::Field* f : fields) out << f->displayText();
    });
    return out;
}

GridContent ReadGrid(QTableView* grid, bool markedOnly)
{
    GridContent g;
    g.model = grid ? qobject_cast<zv::db::GridModel*>(grid->model()) : nullptr;
    if (!g.model || !g.model->source() || !g.model->source()->dataSet()) return g;
    g.dataSet = g.model->source()->dataSet();
    const QHeaderView* header = grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column)) continue;
        zv::db::Field* f = g.model->columnField(column);
        if (!f) continue;
        g.fields << f;
        g.titles << g.model->headerData(column, Qt::Horizontal).toString();
        g.pixelWidths << grid->columnWidth(column);
    }
    if (markedOnly && g.model->markedCount() > 0) {
        // Marked rows in the grid's order.
        for (int r = 0; r < g.model->rowCount(); ++r)
            if (g.model->isMarked(r)) g.rows.push_back(g.model->bookmarkAt(r));
    } else {
        g.rows = g.dataSet->bookmarks();
    }
    return g;
}

QString TemporaryExportFile(const QString& prefix, const QString& extension)
{
    // The rows of a list are the office's data: they go where only this user
    // reads, into a file made here for the export alone (0600), which the
    // export then writes over.
    const QString folder = zv::sys::Folders::privateTempFolder();
    if (folder.isEmpty()) return {};
    // "html" and ".html" both name the kind of file: the desktop opens it by
    // what follows the dot.
    const QString suffix =
        extension.isEmpty() || extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension;
    for (;;) {
        const QString name = QStringLiteral("%1/%2%3-%4%5")
                                 .arg(folder, prefix)
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QRandomGenerator::global()->bounded(1000000))
                                 .arg(suffix);
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST) return {};
    }
}

bool ConfirmLongCopy(int rows, int limit, const QString& second, const QString& third, const QString& caption)
{
    if (rows <= limit) return true;
    return zv::sys::Dialogs::current().yesNo(QStringLiteral("Det finnes %1 poster som skal kopieres.").arg(rows)
                                                 + QLatin1Char('\r') + second + QLatin1Char('\r') + third,
                                             caption);
}

bool OpenExportedFile(const QString& path, const QString& caption)
{
    if (zv::sys::Shell::current().open(QUrl::fromLocalFile(path))) return true;
    // The file is written; the user is told where it lies, so it can be opened by hand.
    zv::sys::Dialogs::current().warning(QStringLiteral("Kunne ikke åpne ") + QDir::toNativeSeparators(path)
                                            + QStringLiteral(".\rFant ikke noe program på maskinen som kan åpne filen."),
                                        caption);
    return false;
}
