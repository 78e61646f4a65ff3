#include "MailMerge.h"

#include "office/DocumentLock.h"
#include "office/OfficeError.h"
#include "office/TextMerge.h"
#include "office/Windows1252.h"
#include "office/WordProcessor.h"

#include "sys/Dialogs.h"
#include "sys/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <unistd.h>

using zv::office::OfficeError;

namespace {

// The data file of one run, removed when the run ends however it ends.
class DataFile {
public:
    ~DataFile()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
    QString path;
};

} // namespace

TMailMerge::TMailMerge(QObject* owner) : QObject(owner)
{
    Clear();
}

TMailMerge::~TMailMerge() = default;

QString TMailMerge::Columns() const
{
    return columns_.join(QLatin1Char(';'));
}

void TMailMerge::SetColumns(const QString& text)
{
    QStringList pieces = text.split(QLatin1Char(';'));
    if (!pieces.isEmpty() && pieces.last().trimmed().isEmpty())
        pieces.removeLast();
    for (const QString& piece : pieces)
        columns_ << piece.trimmed();
}

void TMailMerge::Clear()
{
    rows_.clear();
    columns_.clear();
    current_ = -1;
    documentFile_.clear();
    hasLineBreaks_ = false;
    SetStatus(QStringLiteral("Idle"));
}

void TMailMerge::NewRecord()
{
    if (columns_.isEmpty())
        throw EMailMergeError(QStringLiteral("There are no columns defined."));
    rows_.append(QStringList(columns_.size(), QString()));
    current_ = int(rows_.size()) - 1;
}

int TMailMerge::ColumnIndex(const QString& column) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TMailMerge::SetValue(const QString& column, const QString& value)
{
    if (current_ < 0)
        throw EMailMergeError(QStringLiteral("No current record"));
    if (value.contains(QLatin1Char('\t')) || value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        hasLineBreaks_ = true;
    const int i = ColumnIndex(column);
    if (i < 0)
        throw EMailMergeError(QStringLiteral("Column name does not exist: %1").arg(column));
    rows_[current_][i] = value;
}

void TMailMerge::SetDocumentFile(const QString& fileName)
{
    if (fileName.size() >= 2 && !QDir::isAbsolutePath(fileName))
        throw EMailMergeError(QStringLiteral("document file \"%1\" must be a full path and file name").arg(fileName));
    if (!QFileInfo(fileName).isFile())
        throw EMailMergeError(QStringLiteral("Document file not found: %1").arg(fileName));
    documentFile_ = fileName;
}

void TMailMerge::SetStatus(const QString& text)
{
    status_ = text;
    emit StatusMessage();
}

QString TMailMerge::HtmlEscape(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    s.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    for (const char* lineBreak : {"\n\r", "\r\n", "\n", "\r"})
        s.replace(QLatin1String(lineBreak), QStringLiteral("<br>"));
    return s;
}

QStringList TMailMerge::HtmlLines() const
{
    QStringList lines{
        QStringLiteral("<html><head><meta http-equiv=\"Content-Language\" content=\"en-za\">"),
        QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"),
        QStringLiteral("<meta name=\"GENERATOR\" content=\"MailMerge\"><meta name=\"ProgId\" content=\"MailMerge.Document\">"),
        QStringLiteral("<title>MergeData</title></head><body><table border=\"0\" width=\"100%\"><tr>"),
    };
    const QString width = QStringLiteral("\"%1%\"").arg(columns_.isEmpty() ? 100 : 100 / int(columns_.size()));
    for (const QString& column : columns_)
        lines << QStringLiteral("<td width=%1 bgcolor=\"#808080\">%2</td>").arg(width, HtmlEscape(column));
    lines << QStringLiteral("</tr>");
    for (const QStringList& row : rows_) {
        QString line = QStringLiteral("<tr>");
        for (int i = 0; i < columns_.size(); ++i)
            line += QStringLiteral("<td width=%1>%2</td>").arg(width, HtmlEscape(row.value(i)));
        lines << line + QStringLiteral("</tr>");
    }
    lines << QStringLiteral("</table></body></html>");
    return lines;
}

QString TMailMerge::WriteDataFile(bool keepTemplate)
{
    SetStatus(QStringLiteral("Lager HTMLtabell"));
    if (columns_.size() > 99)
        throw EMailMergeError(
            QStringLiteral("A maximum of 100 fields is permitted. Fields specified= %1").arg(columns_.size()));
    // A name of this process's own: several runs share the folder. The rows
    // are the office's addressees: readable by this user only.
    const QString name = keepTemplate
                             ? QStringLiteral("%1-%2.htm").arg(::getpid()).arg(QRandomGenerator::global()->bounded(99999999))
                             : QStringLiteral("VorlixTemp-%1.htm").arg(::getpid());
    const QString path = tempPath_ + name;
    QFile::remove(path);
    SetStatus(QStringLiteral("Lager HTMLtabell"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw EMailMergeError(QStringLiteral("Unable to create file %1").arg(path));
    const QStringList lines = HtmlLines();
    for (int i = 0; i < lines.size(); ++i) {
        if (i == 4)
            SetStatus(QStringLiteral("Sender data til HTMLtabellen"));
        file.write(zv::office::toWindows1252(lines.at(i)) + "\r\n");
    }
    if (!file.flush())
        throw EMailMergeError(QStringLiteral("Unable to create file %1").arg(path));
    return path;
}

void TMailMerge::ReplaceOutput(const QString& outputFile)
{
    if (!QFileInfo::exists(outputFile))
        return;
    if (zv::office::documentLock(outputFile) || !QFile::remove(outputFile))
        throw EMailMergeError(QStringLiteral("Lukk dokumentet %1 først.").arg(outputFile));
}

QString UnfilledFieldsQuestion(const QStringList& fields)
{
    return QStringLiteral("Disse flettefeltene i malen fikk ingen verdi og blir stående tomme:\r")
           + fields.join(QStringLiteral(", ")) + QStringLiteral("\r\rVil du likevel lagre dokumentet?");
}

QString UnfilledFieldsCaption()
{
    return QStringLiteral("Flettefelt uten verdi");
}

bool TMailMerge::RunMerge(bool keepTemplate, const QString& outputFile)
{
    unfilled_.clear();
    tempPath_ = zv::sys::Folders::privateTempFolder();
    if (tempPath_.isEmpty() || !QFileInfo(tempPath_).isDir())
        throw EMailMergeError(QStringLiteral("Kan ikke flette uten en TEMP-fil..."));
    if (!tempPath_.endsWith(QLatin1Char('/')))
        tempPath_ += QLatin1Char('/');
    mergedDoc_.reset();
    ReplaceOutput(outputFile);
    if (documentFile_.isEmpty())
        throw EMailMergeError(QStringLiteral("Document filename not set."));

    DataFile data;
    data.path = WriteDataFile(keepTemplate);
    SetStatus(QStringLiteral("Konverterer data til WORD dokument"));
    zv::office::MergeData rows;
    try {
        rows = zv::office::readHtmlMergeTable(data.path);
    } catch (const OfficeError& e) {
        // No slower way is offered in its place: the run ends with the error.
        (void)zv::sys::Dialogs::current().yesNo(
            QStringLiteral("MailMerge: Word failed to open the temporary HTML file (error: \"%1\"). Would you like to "
                           "try an alternative way (slower) to complete the mail merge?")
                .arg(e.message()));
        throw EMailMergeError(e.message());
    }
    SetStatus(QStringLiteral("Lukker HTMLtabellen"));
    try {
        SetStatus(QStringLiteral("Åpner mal"));
        const zv::office::TextDocument main = zv::office::TextDocument::open(documentFile_);
        SetStatus(QStringLiteral("Åpner tabellen"));
        SetStatus(QStringLiteral("Fletter"));
        zv::office::MergeResult merged = zv::office::mergeRows(main, rows);
        mergedDoc_ = std::move(merged.document);
        unfilled_ = merged.missingFields;
    } catch (const OfficeError& e) {
        throw EMailMergeError(e.message());
    }
    if (!keepTemplate)
        SetStatus(QStringLiteral("Lukker mal"));
    if (!unfilled_.isEmpty()
        && !zv::sys::Dialogs::current().yesNo(UnfilledFieldsQuestion(unfilled_), UnfilledFieldsCaption(),
                                              zv::sys::DialogButton::No)) {
        SetStatus(QStringLiteral("Ikke lagret: flettefelt uten verdi"));
        return false;
    }
    SetStatus(QStringLiteral("Viser Word"));
    try {
        mergedDoc_->save(outputFile, zv::office::TextDocument::SaveMode::Replace);
    } catch (const OfficeError& e) {
        throw EMailMergeError(QStringLiteral("Kunne ikke lagre dokumentet som:  %1").arg(outputFile) + QStringLiteral("\r")
                              + e.message());
    }
    try {
        zv::office::WordProcessor::current().edit(outputFile);
    } catch (const OfficeError& e) {
        throw EMailMergeError(e.message());
    }
    SetStatus(unfilled_.isEmpty() ? QStringLiteral("Ferdig!")
                                  : QStringLiteral("Ferdig! Flettefelt uten verdi: ") + unfilled_.join(QStringLiteral(", ")));
    return true;
}
