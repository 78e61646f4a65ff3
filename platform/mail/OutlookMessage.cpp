// Outlook messages: a compound file whose streams hold the message's
// properties ("__substg1.0_" + property id + type), its fixed-size
// properties in "__properties_version1.0", and one storage per attachment
// ("__attach_version1.0_#" + number) with the same layout inside.
#include "MailMessage.h"
#include "MailText.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QtEndian>

#include <mutex>

namespace zv::mail {

namespace {

constexpr quint16 kSubject = 0x0037;
constexpr quint16 kSubmitTime = 0x0039;
constexpr quint16 kTransportHeaders = 0x007D;
constexpr quint16 kSenderName = 0x0C1A;
constexpr quint16 kSenderAddress = 0x0C1F;
constexpr quint16 kDeliveryTime = 0x0E06;
constexpr quint16 kBody = 0x1000;
constexpr quint16 kHtmlBody = 0x1013;
constexpr quint16 kAttachLongName = 0x3707;
constexpr quint16 kAttachName = 0x3704;
constexpr quint16 kAttachDisplayName = 0x3001;
constexpr quint16 kAttachData = 0x3701;
constexpr quint16 kTypeUnicode = 0x001F;
constexpr quint16 kTypeString8 = 0x001E;
constexpr quint16 kTypeBinary = 0x0102;
constexpr quint16 kTypeTime = 0x0040;
// The fixed-size property stream of the message itself opens with a
// 32-byte header (an attachment's with 8).
constexpr int kMessagePropertyHeader = 32;

void InitGsf()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

QByteArray ReadStream(GsfInfile* storage, const QString& name)
{
    GsfInput* child = gsf_infile_child_by_name(storage, name.toLatin1().constData());
    if (!child) return {};
    QByteArray data;
    const gsf_off_t size = gsf_input_size(child);
    if (size > 0 && size < (gsf_off_t(1) << 30)) {
        data.resize(qsizetype(size));
        if (!gsf_input_read(child, size_t(size), reinterpret_cast<guint8*>(data.data()))) data.clear();
    }
    g_object_unref(child);
    return data;
}

QString StreamName(quint16 id, quint16 type)
{
    return QStringLiteral("__substg1.0_")
           + QStringLiteral("%1%2").arg(id, 4, 16, QLatin1Char('0')).arg(type, 4, 16, QLatin1Char('0')).toUpper();
}

// A text property, written as UTF-16 or in the message's 8-bit set.
QString TextProperty(GsfInfile* storage, quint16 id)
{
    const QByteArray wide = ReadStream(storage, StreamName(id, kTypeUnicode));
    if (!wide.isEmpty()) {
        QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(wide.constData()), wide.size() / 2);
        while (text.endsWith(QChar(0))) text.chop(1);
        return text;
    }
    QByteArray narrow = ReadStream(storage, StreamName(id, kTypeString8));
    while (narrow.endsWith('\0')) narrow.chop(1);
    return DecodeText(narrow, QByteArray());
}

// A time property of the fixed-size property stream; invalid when absent.
QDateTime TimeProperty(GsfInfile* storage, quint16 id, int headerSize)
{
    const QByteArray props = ReadStream(storage, QStringLiteral("__properties_version1.0"));
    const quint32 wanted = (quint32(id) << 16) | kTypeTime;
    for (qsizetype at = headerSize; at + 16 <= props.size(); at += 16) {
        if (qFromLittleEndian<quint32>(props.constData() + at) != wanted) continue;
        const qint64 fileTime = qFromLittleEndian<qint64>(props.constData() + at + 8);
        // 100-nanosecond ticks since 1601-01-01.
        constexpr qint64 kUnixEpoch = 116444736000000000LL;
        if (fileTime <= kUnixEpoch) return {};
        return QDateTime::fromSecsSinceEpoch((fileTime - kUnixEpoch) / 10000000).toLocalTime();
    }
    return {};
}

QString HeaderValue(const QString& headers, const QString& name)
{
    const QStringList lines = headers.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(name + QLatin1Char(':'), Qt::CaseInsensitive)) continue;
        QString value = lines[i].mid(name.size() + 1).trimmed();
        for (qsizetype j = i + 1; j < lines.size() && !lines[j].isEmpty() && lines[j][0].isSpace(); ++j)
            value += QLatin1Char(' ') + lines[j].trimmed();
        return value;
    }
    return {};
}

void ReadAttachments(GsfInfile* root, MailMessage& out)
{
    const int count = gsf_infile_num_children(root);
    for (int i = 0; i < count; ++i) {
        const char* name = gsf_infile_name_by_index(root, i);
        if (!name || !QByteArray(name).startsWith("__attach_version1.0_#")) continue;
        GsfInput* child = gsf_infile_child_by_index(root, i);
        if (!child) continue;
        if (GSF_IS_INFILE(child)) {
            GsfInfile* storage = GSF_INFILE(child);
            QString fileName = TextProperty(storage, kAttachLongName);
            if (fileName.isEmpty()) fileName = TextProperty(storage, kAttachName);
            if (fileName.isEmpty()) fileName = TextProperty(storage, kAttachDisplayName);
            const QByteArray data = ReadStream(storage, StreamName(kAttachData, kTypeBinary));
            // An attached Outlook item (a message in a storage) has no data
            // stream; it is listed by its name.
            out.attachments.append({fileName, data});
        }
        g_object_unref(child);
    }
}

} // namespace

MailMessage ReadOutlookMessage(const QString& path)
{
    InitGsf();
    const QString shown = QFileInfo(path).fileName();
    GError* error = nullptr;
    GsfInput* input = gsf_input_stdio_new(QFile::encodeName(path).constData(), &error);
    if (!input) {
        const QString reason = error ? QString::fromUtf8(error->message) : QString();
        if (error) g_error_free(error);
        throw MailError(QStringLiteral("Kunne ikke lese ") + shown + QStringLiteral(": ") + reason);
    }
    GsfInfile* root = gsf_infile_msole_new(input, &error);
    g_object_unref(input);
    if (!root) {
        if (error) g_error_free(error);
        throw MailError(shown + QStringLiteral(" er ikke en Outlook-melding."));
    }
    MailMessage out;
    out.subject = TextProperty(root, kSubject);
    const QString name = TextProperty(root, kSenderName);
    const QString address = TextProperty(root, kSenderAddress);
    out.from = address.contains(QLatin1Char('@')) && address != name
                   ? (name.isEmpty() ? address : name + QStringLiteral(" <") + address + QLatin1Char('>'))
                   : name;
    out.dateText = HeaderValue(TextProperty(root, kTransportHeaders), QStringLiteral("Date"));
    out.date = TimeProperty(root, kSubmitTime, kMessagePropertyHeader);
    if (!out.date.isValid()) out.date = TimeProperty(root, kDeliveryTime, kMessagePropertyHeader);
    if (out.dateText.isEmpty() && out.date.isValid())
        out.dateText = QLocale::c().toString(out.date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"));
    out.body = TextProperty(root, kBody);
    if (out.body.trimmed().isEmpty()) {
        const QByteArray html = ReadStream(root, StreamName(kHtmlBody, kTypeBinary));
        if (!html.isEmpty()) {
            out.body = DecodeText(html, QByteArray());
            out.bodyIsHtml = true;
        }
    }
    ReadAttachments(root, out);
    g_object_unref(root);
    if (out.subject.isEmpty() && out.from.isEmpty() && out.body.isEmpty() && out.attachments.isEmpty())
        throw MailError(shown + QStringLiteral(" er ikke en Outlook-melding."));
    return out;
}

} // namespace zv::mail
