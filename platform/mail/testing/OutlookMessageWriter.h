// For tests: writes a small Outlook message file (a compound file of
// property streams) with libgsf's writer, so tests need no message made by
// another program. Link PkgConfig::GSF where it is used.
#pragma once

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QtEndian>

namespace zv::mail::testing {

struct OutlookMessageFixture {
    QString subject;
    QString senderName;
    QString senderAddress;
    QString body;
    QDateTime submitted;                              // invalid: none written
    QList<QPair<QString, QByteArray>> attachments;    // long file name, data
};

namespace detail {

inline void WriteStream(GsfOutfile* storage, const QString& name, const QByteArray& data)
{
    GsfOutput* child = gsf_outfile_new_child(storage, name.toLatin1().constData(), FALSE);
    gsf_output_write(child, size_t(data.size()), reinterpret_cast<const guint8*>(data.constData()));
    gsf_output_close(child);
    g_object_unref(child);
}

inline QByteArray Utf16(const QString& text)
{
    QByteArray out;
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

inline void WriteText(GsfOutfile* storage, const char* idHex, const QString& text)
{
    if (!text.isEmpty())
        WriteStream(storage, QStringLiteral("__substg1.0_") + QLatin1String(idHex) + QStringLiteral("001F"), Utf16(text));
}

} // namespace detail

inline bool WriteOutlookMessage(const QString& path, const OutlookMessageFixture& m)
{
    gsf_init();
    GError* error = nullptr;
    GsfOutput* file = gsf_output_stdio_new(QFile::encodeName(path).constData(), &error);
    if (!file) {
        if (error) g_error_free(error);
        return false;
    }
    GsfOutfile* root = gsf_outfile_msole_new(file);
    detail::WriteText(root, "0037", m.subject);
    detail::WriteText(root, "0C1A", m.senderName);
    detail::WriteText(root, "0C1F", m.senderAddress);
    detail::WriteText(root, "1000", m.body);
    QByteArray props(32, '\0');
    if (m.submitted.isValid()) {
        QByteArray entry(16, '\0');
        qToLittleEndian<quint32>(0x00390040u, entry.data());
        qToLittleEndian<quint32>(0x6u, entry.data() + 4);
        const qint64 ticks = m.submitted.toSecsSinceEpoch() * 10000000LL + 116444736000000000LL;
        qToLittleEndian<qint64>(ticks, entry.data() + 8);
        props += entry;
    }
    detail::WriteStream(root, QStringLiteral("__properties_version1.0"), props);
    for (int i = 0; i < m.attachments.size(); ++i) {
        const QString name = QStringLiteral("__attach_version1.0_#%1").arg(i, 8, 16, QLatin1Char('0')).toUpper()
                                 .replace(QStringLiteral("__ATTACH_VERSION1.0_#"), QStringLiteral("__attach_version1.0_#"));
        GsfOutput* storage = gsf_outfile_new_child(root, name.toLatin1().constData(), TRUE);
        detail::WriteText(GSF_OUTFILE(storage), "3707", m.attachments[i].first);
        detail::WriteStream(GSF_OUTFILE(storage), QStringLiteral("__substg1.0_37010102"), m.attachments[i].second);
        gsf_output_close(storage);
        g_object_unref(storage);
    }
    gsf_output_close(GSF_OUTPUT(root));
    g_object_unref(root);
    g_object_unref(file);
    return true;
}

} // namespace zv::mail::testing
