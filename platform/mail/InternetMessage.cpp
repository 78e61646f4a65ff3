// Internet messages (MIME) through GMime.
// GLib's headers name a member "signals", which Qt's keyword macro would
// replace: they come before any Qt header.
#include <gmime/gmime.h>

#include "MailMessage.h"
#include "MailText.h"

#include <mutex>

namespace zv::mail {

namespace {

void InitGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Owns one reference of a GObject.
template <class T>
struct GRef {
    T* p = nullptr;
    explicit GRef(T* object) : p(object) {}
    ~GRef()
    {
        if (p) g_object_unref(p);
    }
    GRef(const GRef&) = delete;
    GRef& operator=(const GRef&) = delete;
};

// Header text as GMime decoded it; encoded words labelled ISO-8859-1 are
// read as windows-1252 (MailText.h).
QString FromUtf8(const char* text)
{
    return text ? LatinAsWindows1252(QString::fromUtf8(text)) : QString();
}

// The content of a part with its transfer encoding undone.
QByteArray DecodedContent(GMimePart* part)
{
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content) return {};
    GRef<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, out.p);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.p));
    return QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
}

bool Encoded(GMimePart* part)
{
    switch (g_mime_part_get_content_encoding(part)) {
    case GMIME_CONTENT_ENCODING_BASE64:
    case GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE:
    case GMIME_CONTENT_ENCODING_UUENCODE: return true;
    default: return false;
    }
}

// The whole of an attached message, as it would stand in its own file.
QByteArray MessageBytes(GMimeObject* object)
{
    GRef<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(object, nullptr, out.p);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.p));
    return QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
}

struct Walk {
    MailMessage* message = nullptr;
    bool content = true;
    GMimePart* plain = nullptr;
    GMimePart* html = nullptr;
};

void VisitPart(GMimeObject*, GMimeObject* object, gpointer data)
{
    Walk& walk = *static_cast<Walk*>(data);
    if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        const char* name = g_mime_object_get_content_disposition_parameter(object, "filename");
        QString fileName = FromUtf8(name);
        if (fileName.isEmpty())
            fileName = (inner && g_mime_message_get_subject(inner) ? FromUtf8(g_mime_message_get_subject(inner))
                                                                   : QStringLiteral("melding"))
                       + QStringLiteral(".eml");
        if (inner)
            walk.message->attachments.append({fileName, walk.content ? MessageBytes(GMIME_OBJECT(inner)) : QByteArray()});
        return;
    }
    if (!GMIME_IS_PART(object)) return;
    GMimePart* part = GMIME_PART(object);
    const char* fileName = g_mime_part_get_filename(part);
    GMimeContentType* type = g_mime_object_get_content_type(object);
    const bool text = g_mime_content_type_is_type(type, "text", "*");
    if (g_mime_part_is_attachment(part) || (fileName && *fileName) || !text) {
        walk.message->attachments.append({FromUtf8(fileName), walk.content ? DecodedContent(part) : QByteArray()});
        return;
    }
    if (g_mime_content_type_is_type(type, "text", "html")) {
        if (!walk.html) walk.html = part;
    } else if (!walk.plain) {
        walk.plain = part;
    }
}

QString BodyText(GMimePart* part)
{
    const char* charset = g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset");
    return DecodeText(DecodedContent(part), charset ? QByteArray(charset) : QByteArray());
}

} // namespace

MailMessage ReadInternetMessage(const QByteArray& raw, AttachmentContent content)
{
    InitGMime();
    GRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size())));
    GRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.p));
    GMimeParserOptions* options = g_mime_parser_options_new();
    // Header text that names no character set: UTF-8 when it is valid, else
    // the Western set Norwegian mail programs have always written.
    const char* fallback[] = {"UTF-8", "windows-1252", nullptr};
    g_mime_parser_options_set_fallback_charsets(options, fallback);
    GRef<GMimeMessage> message(g_mime_parser_construct_message(parser.p, options));
    g_mime_parser_options_free(options);
    if (!message.p || g_mime_header_list_get_count(g_mime_object_get_header_list(GMIME_OBJECT(message.p))) == 0)
        throw MailError(QStringLiteral("Filen er ikke en e-postmelding."));

    MailMessage out;
    if (InternetAddressList* from = g_mime_message_get_from(message.p); from && internet_address_list_length(from) > 0) {
        char* text = internet_address_list_to_string(from, nullptr, FALSE);
        out.from = FromUtf8(text);
        g_free(text);
    }
    out.subject = FromUtf8(g_mime_message_get_subject(message.p));
    out.dateText = FromUtf8(g_mime_object_get_header(GMIME_OBJECT(message.p), "Date")).trimmed();
    if (GDateTime* date = g_mime_message_get_date(message.p))
        out.date = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date)).toLocalTime();

    Walk walk;
    walk.message = &out;
    walk.content = content == AttachmentContent::Read;
    g_mime_message_foreach(message.p, VisitPart, &walk);
    if (GMimePart* body = walk.plain ? walk.plain : walk.html) {
        out.body = BodyText(body);
        out.bodyIsHtml = body == walk.html;
        out.bodyEncoded = Encoded(body);
    }
    return out;
}

} // namespace zv::mail
