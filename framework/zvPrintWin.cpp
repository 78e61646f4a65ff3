/*
 * Builds one HTML printout across calls in module-level state. PrintWinBegin starts a fresh list
 * of lines under a header, and PrintWinLine turns each label and value into a two-cell table row.
 * PrintWinEnd adds the office footer, writes the lines to a file in the work folder and passes
 * that file to ShowHTML. Every text is escaped, and a value that is a whole e-mail or web address
 * becomes a link.
 */
#include "zvPrintWin.h"

#include "uHTML.h"

#include "core/uGlobals.h"
#include "core/zvDmLookup.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"
#include "sys/Folders.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace {

// The page in progress: its title and its lines, from "%" to "#".
QString g_title;
// Null between pages: PrintWinEnd takes the list away, and the next begin or row creates a new
// one.
std::unique_ptr<QStringList> g_lines;

const QString kCellLeft = QStringLiteral("<td width=\"25%\" valign=\"top\" align=\"left\">");
const QString kCellRight = QStringLiteral("<td width=\"75%\" valign=\"top\" align=\"left\">");

QString esc(const QString& text) { return text.toHtmlEscaped(); }

// The address of a link for a value that is a whole e-mail or web address;
// empty for every other value. Only mailto, http and https are linked.
QString LinkAddress(const QString& value)
{
    const QString v = value.trimmed();
    // A value with whitespace inside is never linked, so a sentence containing an address stays
    // plain text.
    if (v.isEmpty() || v.contains(QRegularExpression(QStringLiteral("\\s")))) return {};
    // A colon is refused so that a mailto address cannot carry another scheme. QUrl encodes the
    // path, so characters outside the URL set come out percent-encoded.
    if (ValidEmail(v) && !v.contains(QLatin1Char(':'))) {
        QUrl url;
        url.setScheme(QStringLiteral("mailto"));
        url.setPath(v);
        return url.isValid() ? QString::fromLatin1(url.toEncoded()) : QString();
    }
    const QString lower = v.toLower();
    QString candidate;
    if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"))) candidate = v;
    else if (lower.startsWith(QLatin1String("www."))) candidate = QStringLiteral("http://") + v;
    else return {};
    const QUrl url(candidate, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty()) return {};
    return QString::fromLatin1(url.toEncoded());
}

// A value as it appears on the page: escaped text, or a link to it.
QString ValueHtml(const QString& value)
{
    const QString address = LinkAddress(value);
    if (address.isEmpty()) return esc(value);
    return QStringLiteral("<a href=\"") + esc(address) + QStringLiteral("\">") + esc(value) + QStringLiteral("</a>");
}

QString RowHtml(const QString& code, const QString& text)
{
    // The codes "==" and "__" mark headings, whose text is never linked. Any other code is a
    // label, and an empty one gives an empty cell.
    if (code == QLatin1String("=="))
        return QStringLiteral("<tr>") + kCellLeft + QStringLiteral("<hr><font color=\"#000080\"><b>") + esc(text)
            + QStringLiteral("</b></font></td>") + kCellRight + QStringLiteral("<font color=\"#000080\"><hr></font></td></tr>");
    if (code == QLatin1String("__"))
        return QStringLiteral("<tr>") + kCellLeft + QStringLiteral("<font color=\"#000080\"><b>") + esc(text)
            + QStringLiteral("</b></font></td>") + kCellRight + QStringLiteral("</td></tr>");
    // A label of one blank keeps its cell open as a non-breaking space.
    const QString label = code == QLatin1String(" ") ? QStringLiteral("&nbsp;") : esc(code);
    return QStringLiteral("<tr>") + kCellLeft + label + QStringLiteral("</td>") + kCellRight
        + QStringLiteral("<font color=\"#000080\">") + ValueHtml(text) + QStringLiteral("</font></td></tr>");
}

QString OwnOfficeName()
{
    if (!dmLookup) return {};
    QString rekv, name;
    dmLookup->GetKontor(rekv);
    if (!rekv.trimmed().isEmpty()) AdrName(rekv, false, name);
    return name;
}

// QSaveFile writes to a temporary file and replaces fileName only on commit, so a failed write
// leaves any earlier page in place.
bool SaveLines(const QStringList& lines, const QString& fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(lines.join(QLatin1Char('\n')).toUtf8());
    return file.commit();
}

QString WorkFolder()
{
    return LocalPath.isEmpty() ? zv::sys::Folders::tempFolder() : LocalPath;
}

} // namespace

void PrintWinBegin(const QString& Title)
{
    g_title = Title;
    // Replacing the list discards a page that was begun and not ended.
    g_lines = std::make_unique<QStringList>();
    const QString title = esc(Title);
    const QString today = zv::sys::Clock::current().today().toString(QStringLiteral("dd.MM.yyyy"));
    *g_lines << QStringLiteral("<html><head><meta charset=\"utf-8\"><title>") + title + QStringLiteral("</title></head>\r")
             << QStringLiteral("<body><div align=\"left\"><table border=\"0\" width=\"100%\" bgcolor=\"#808080\">\r")
             << QStringLiteral("<tr><td width=\"100%\"><font color=\"#FFFFFF\" face=\"Arial\"><b>&nbsp;") + title
                    + QStringLiteral("</b></td></tr>\r")
             << QStringLiteral("<tr><td width=\"100%\"><p style=\"background-color: #808080\"><font color=\"#FFFFFF\">"
                               "&nbsp;&nbsp;\r<font face=\"Arial\">Dato utskrift: ")
                    + today + QStringLiteral("</font></td></tr>\r\r")
             << QStringLiteral("<div align=\"left\"></table><table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%\">")
             << QStringLiteral("<font face=\"Arial\">");
    PrintWinLine(QStringLiteral(" "), QStringLiteral(" "));
}

void PrintWinLine(const QString& Code, const QString& Text)
{
    if (Code == QLatin1String("%")) {
        PrintWinBegin(Text);
        return;
    }
    if (Code == QLatin1String("#")) {
        PrintWinEnd(Text);
        return;
    }
    // Rows before a begin start a page without a title.
    if (!g_lines) g_lines = std::make_unique<QStringList>();
    *g_lines << RowHtml(Code, Text);
}

bool PrintWinEnd(const QString& Mode)
{
    // Ending without a begin still writes a page holding only the footer, under the last title
    // used.
    if (!g_lines) g_lines = std::make_unique<QStringList>();
    // Moving the list out ends the page whether or not the save below works.
    const std::unique_ptr<QStringList> lines = std::move(g_lines);
    *lines << QStringLiteral("</font>") << QStringLiteral("</table></div><hr>")
           << QStringLiteral("<div align=\"right\"><h5><font color=\"#008080\" size=\"3\"><b>") + esc(OwnOfficeName())
                  + QStringLiteral("</b>");
    const QDir folder(WorkFolder());
    QString fileName = folder.filePath(QStringLiteral("TempX.HTML"));
    // When TempX.HTML cannot be written, Temp.HTML is tried. Only when both fail does the user see
    // an error and the call return false.
    if (!SaveLines(*lines, fileName)) {
        fileName = folder.filePath(QStringLiteral("Temp.HTML"));
        if (!SaveLines(*lines, fileName)) {
            zv::sys::Dialogs::current().error(QStringLiteral("Kunne ikke lage footer i zvPrintWin: Kan ikke lagre HTML-fil ")
                                              + fileName);
            return false;
        }
    }
    // The comparison ignores case, so "Open" also previews. ShowHTML's last argument is true for
    // every other text.
    const bool preview = Mode.compare(QLatin1String("open"), Qt::CaseInsensitive) == 0;
    return ShowHTML(g_title, fileName, true, !preview);
}
