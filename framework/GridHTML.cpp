/*
 * Builds an HTML page from a grid's marked rows (or all of them) and shows it in the HTML preview.
 * GridHtmlPage makes the page text and reports progress every hundred rows. GridToHTML asks before
 * a long copy and writes the page into a private temporary file. It then hands the file to
 * ShowHTML, and one TPrintProgress window serves both the writing and the preview. The file is
 * removed once it has been previewed or cancelled, and left in place when only the desktop's
 * browser can read it.
 */
#include "GridHTML.h"

#include "GridExport.h"
#include "PrintProgress.h"
#include "Wait.h"
#include "uHTML.h"

#include "sys/Dialogs.h"
#include "sys/Folders.h"
#include "sys/SystemText.h"

#include <QApplication>
#include <QFile>

#include <cerrno>

namespace {

// Used on every title, heading and cell text written into the page.
QString esc(const QString& s) { return s.toHtmlEscaped(); }

} // namespace

QString GridHtmlPage(const QString& Title, const QString& Heading, const QString& SubHeading, const GridContent& g,
                     const std::function<bool(int done, int total)>& progress)
{
    QString h;
    h += QStringLiteral("<html><head><meta charset=\"utf-8\"><title>") + esc(Title) + QStringLiteral("</title>\r\n");
    h += QStringLiteral("<body><div align=\"left\"><table border=\"0\" width=\"100%\" bgcolor=\"#808080\">\r\n");
    h += QStringLiteral("<tr><td width=\"100%\"><font color=\"#FFFFFF\" face=\"Arial\"><b>&nbsp;") + esc(Heading)
        + QStringLiteral("</b></td></tr>\r\n");
    // The subheading row is written only when there is text for it.
    if (!SubHeading.isEmpty())
        h += QStringLiteral("<tr><td width=\"100%\"><p style=\"background-color: #808080\"><font color=\"#FFFFFF\">&nbsp;&nbsp;\r\n"
                            "<font face=\"Arial\">")
            + esc(SubHeading) + QStringLiteral("</font></td></tr>\r\n");
    h += QStringLiteral("</table></div><p>\r\n");
    h += QStringLiteral("<table align=\"left\" border=\"1\" cellpadding=\"2\" cellspacing=\"0\" "
                        "style=\"font-size: 8pt; font-family: Arial\">\r\n<tr>");
    for (const QString& t : g.titles) h += QStringLiteral("<th align=\"left\">") + esc(t) + QStringLiteral("</th>");
    h += QStringLiteral("</tr>\r\n");
    int done = 0;
    for (zv::db::Bookmark b : g.rows) {
        // Called at rows 100, 200 and so on: 250 rows give two calls. A false answer returns an
        // empty page at once.
        if (progress && ++done % 100 == 0 && !progress(done, int(g.rows.size())))
            return QString();
        const QStringList texts = g.rowTexts(b);
        h += QStringLiteral("<tr>");
        for (int c = 0; c < texts.size(); ++c) {
            // String and Memo fields are left-aligned; every other field type is right-aligned.
            const bool text = g.fields[c]->type() == zv::db::FieldType::String || g.fields[c]->type() == zv::db::FieldType::Memo;
            h += (text ? QStringLiteral("<td>") : QStringLiteral("<td align=\"right\">"))
                + (texts[c].isEmpty() ? QStringLiteral("&nbsp;") : esc(texts[c])) + QStringLiteral("</td>");
        }
        h += QStringLiteral("</tr>\r\n");
    }
    h += QStringLiteral("</table>\r\n</body></html>\r\n");
    return h;
}

bool GridToHTML(const QString& Title, const QString& Heading, const QString& SubHeading, QTableView* Grid)
{
    const GridContent g = ReadGrid(Grid, true);
    if (!g.dataSet) return false;
    if (!ConfirmLongCopy(int(g.rows.size()), 500, QStringLiteral("Det vil ta noen minuter."),
                         QStringLiteral("Vil du likevel kopiere til HTML?"), QStringLiteral("Kopierer til HTML...")))
        return false;
    const QString making = QStringLiteral("Lager HTML...");
    // Made before the temporary file, so the window is up from the start of the work.
    auto progress = std::make_unique<TPrintProgress>(making);
    progress->Report(0, making);
    const QString path = TemporaryExportFile(QStringLiteral("tvR"), QStringLiteral(".HTML"));
    // No file to write into: the system's reason the folder refused it.
    const int made = errno;
    bool written = false;
    QString why;
    if (path.isEmpty()) {
        why = made ? zv::sys::systemReason(made) : QStringLiteral("mappen kan ikke brukes");
    } else {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            const QByteArray page = GridHtmlPage(Title, Heading, SubHeading, g, [&](int done, int total) {
                                        // Capped at 99, so the bar stays below 100 until the
                                        // preview has read the page: 400 of 400 rows gives 99. The
                                        // max with 1 prevents division by zero.
                                        return progress->Report(std::min(99, done * 100 / std::max(1, total)), making);
                                    }).toUtf8();
            if (progress->Cancelled()) {
                // Stopped by the user: no page, and nothing to tell.
                f.close();
                QFile::remove(path);
                return false;
            }
            // Counts as written only when every byte was written and the flush succeeded.
            written = f.write(page) == page.size() && f.flush();
            if (!written) why = zv::sys::norwegianReason(f.errorString());
            f.close();
        } else {
            why = zv::sys::norwegianReason(f.errorString());
        }
    }
    if (!written) {
        // The progress window is closed before the error box is shown.
        progress.reset();
        QFile::remove(path);
        // Without a path, the message names the temporary folder instead.
        const QString where = path.isEmpty() ? QStringLiteral("i ") + zv::sys::Folders::tempFolder() : path;
        zv::sys::Dialogs::current().error(QStringLiteral("Kunne ikke lage HTML-filen ") + where + QStringLiteral(":\r") + why);
        return false;
    }
    // The same progress window goes on while the preview reads the page: its
    // time runs from the click, so a long list shows it within the first
    // second however the work is split.
    const bool shown = ShowHTML(Title, path, false, false, progress.get());
    const bool stopped = progress->Cancelled();
    progress.reset();
    if (shown || stopped) {
        QFile::remove(path);   // the page lives as long as its preview
        // False when the user stopped the preview.
        return shown;
    }
    // The desktop's browser reads the file after we return, so it stays.
    return false;
}
