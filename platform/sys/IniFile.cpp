/*
 * Reads and edits INI files as a list of raw text lines, so lines an edit does not touch keep
 * their text. Each public IniFile call builds a fresh Content, which resolves the path ignoring
 * case, loads and decodes the file, then answers one query or applies one edit and saves through
 * QSaveFile. Lines are classified on demand by sectionName and entryOf rather than parsed into a
 * tree. Content remembers the byte order mark, code page and line ending it found, so save
 * reproduces them.
 */
#include "IniFile.h"

#include "Folders.h"
#include "xbase/CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <optional>

namespace zv::sys {
namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// Any line that starts with "[" after trimming is a header; without "]" the rest of the line is
// the name, so "[Main" names section Main.
std::optional<QString> sectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

struct Entry {
    QString key;
    QString value;
};

// Comments, headers, lines without "=" and lines starting with "=" are not entries; the line Key =
// "v" gives key Key and value v.
std::optional<Entry> entryOf(const QString& line)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'['))
        return std::nullopt;
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0)
        return std::nullopt;
    Entry e{t.left(eq).trimmed(), t.mid(eq + 1).trimmed()};
    if (e.key.isEmpty())
        return std::nullopt;
    const QString& v = e.value;
    // Only a matching pair is stripped: 'a' gives a, while 'a" stays as written.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        e.value = v.mid(1, v.size() - 2);
    return e;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Rejects names that would read back as something else: "]" would end a header early, and a key
// holding "=" or starting with "[" or ";" would parse as another key, a header or a comment.
bool storableName(const QString& name, bool isSection)
{
    if (name.trimmed().isEmpty() || name.contains(u'\n') || name.contains(u'\r'))
        return false;
    return isSection ? !name.contains(u']') : !name.contains(u'=') && !name.trimmed().startsWith(u'[')
                                                 && !name.trimmed().startsWith(u';');
}

// A line break would split the entry, so "a\r\nb" becomes "a b", one blank and not two, because
// the pair is replaced first.
QString oneLine(QString value)
{
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value;
}

} // namespace

bool parseInteger(const QString& text, int& value)
{
    const QString t = text.trimmed();
    bool ok = false;
    int v = 0;
    // Example: "$1F" and "0x1f" both give 31; text toInt rejects leaves value untouched and
    // returns false.
    if (t.startsWith(u'$'))
        v = t.mid(1).toInt(&ok, 16);
    else if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toInt(&ok, 16);
    else
        v = t.toInt(&ok, 10);
    if (ok)
        value = v;
    return ok;
}

bool parseBool(const QString& text, bool& value)
{
    int n = 0;
    // Numbers are tried first, so "0" and "00" are false and "$10" is true before the word forms
    // are checked.
    if (parseInteger(text, n)) {
        value = n != 0;
        return true;
    }
    const QString t = text.trimmed();
    if (sameName(t, QStringLiteral("true")) || sameName(t, QStringLiteral("J"))) {
        value = true;
        return true;
    }
    if (sameName(t, QStringLiteral("false")) || sameName(t, QStringLiteral("N"))) {
        value = false;
        return true;
    }
    return false;
}

// The lines of the file with what is needed to write it back as it was.
class IniFile::Content {
public:
    // The whole file is read on construction; a missing or unreadable file gives no lines, reads
    // as empty and is created on save.
    explicit Content(const QString& path) : path_(resolvePath(path)) { load(); }

    // Index of the header line of `section`, or -1.
    qsizetype findSection(const QString& section) const
    {
        // The first match wins, so a later section of the same name is never read or edited.
        for (qsizetype i = 0; i < lines_.size(); ++i) {
            const auto name = sectionName(lines_[i]);
            if (name && sameName(*name, section))
                return i;
        }
        return -1;
    }

    // Index of the line after the last line of the section whose header is at `header`.
    qsizetype sectionEnd(qsizetype header) const
    {
        // A section runs to the next header line or to the end of the file.
        qsizetype i = header + 1;
        while (i < lines_.size() && !sectionName(lines_[i]))
            ++i;
        return i;
    }

    qsizetype findKey(qsizetype header, const QString& key) const
    {
        const qsizetype end = sectionEnd(header);
        // The first matching key in the section wins; later duplicates are ignored.
        for (qsizetype i = header + 1; i < end; ++i) {
            const auto e = entryOf(lines_[i]);
            if (e && sameName(e->key, key))
                return i;
        }
        return -1;
    }

    std::optional<QString> value(const QString& section, const QString& key) const
    {
        const qsizetype header = findSection(section);
        if (header < 0)
            return std::nullopt;
        const qsizetype line = findKey(header, key);
        if (line < 0)
            return std::nullopt;
        // entryOf cannot fail here, because findKey returns only lines it accepted as entries.
        return entryOf(lines_[line])->value;
    }

    QStringList sections() const
    {
        QStringList names;
        for (const QString& line : lines_) {
            const auto name = sectionName(line);
            // Names repeated by duplicate sections or differing only in case are listed once, in
            // the spelling met first.
            if (name && !containsName(names, *name))
                names << *name;
        }
        return names;
    }

    QStringList keys(const QString& section) const
    {
        QStringList names;
        const qsizetype header = findSection(section);
        if (header < 0)
            return names;
        const qsizetype end = sectionEnd(header);
        for (qsizetype i = header + 1; i < end; ++i) {
            const auto e = entryOf(lines_[i]);
            if (e && !containsName(names, e->key))
                names << e->key;
        }
        return names;
    }

    void set(const QString& section, const QString& key, const QString& value)
    {
        qsizetype header = findSection(section);
        if (header < 0) {
            // A new section goes at the end, set off from text before it by one blank line.
            if (!lines_.isEmpty() && !lines_.back().trimmed().isEmpty())
                lines_ << QString();
            lines_ << u'[' + section + u']';
            header = lines_.size() - 1;
        }
        const qsizetype line = findKey(header, key);
        if (line >= 0) {
            // The key keeps its spelling in the file and only the value changes; spacing around
            // "=" on that line is dropped.
            lines_[line] = entryOf(lines_[line])->key + u'=' + value;
            return;
        }
        qsizetype at = sectionEnd(header);
        // Trailing blank lines are skipped so the new key follows the last non-blank line: for
        // [A], x=1, blank, [B] it is inserted at index 2, keeping the blank before [B].
        while (at > header + 1 && lines_[at - 1].trimmed().isEmpty())
            --at;
        lines_.insert(at, key + u'=' + value);
    }

    bool removeKey(const QString& section, const QString& key)
    {
        const qsizetype header = findSection(section);
        const qsizetype line = header < 0 ? -1 : findKey(header, key);
        if (line < 0)
            return false;
        // Only the first matching line is removed; duplicates further down stay.
        lines_.removeAt(line);
        return true;
    }

    bool removeSection(const QString& section)
    {
        const qsizetype header = findSection(section);
        if (header < 0)
            return false;
        // The header and every line up to the next header go, trailing blanks and comments
        // included.
        lines_.remove(header, sectionEnd(header) - header);
        return true;
    }

    bool save(bool isPrivate) const
    {
        // Lines are joined with the ending found on load and end with one; a file with no lines is
        // written empty.
        const QString eol = crlf_ ? QStringLiteral("\r\n") : QStringLiteral("\n");
        QString text = lines_.join(eol);
        if (!lines_.isEmpty())
            text += eol;
        // win1252_ is set only when the file was not valid UTF-8 on load, so such files keep their
        // code page and all others are UTF-8.
        QByteArray bytes = win1252_ ? QByteArray::fromStdString(xb::fromUtf8(text.toStdString(), xb::CodePage::Win1252))
                                    : text.toUtf8();
        if (bom_)
            bytes.prepend(kUtf8Bom);

        // QSaveFile writes to a temporary file and replaces the target only on commit;
        // cancelWriting discards it, so a failed permission change or short write leaves the old
        // file as it was.
        QSaveFile file(path_);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        if (isPrivate && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            file.cancelWriting();
            return false;
        }
        if (file.write(bytes) != bytes.size()) {
            file.cancelWriting();
            return false;
        }
        return file.commit();
    }

private:
    static QString resolvePath(const QString& path)
    {
        // An existing path is used unchanged; otherwise a file in the same folder whose name
        // differs only in case is taken, so "SETUP.INI" finds setup.ini.
        if (QFileInfo::exists(path))
            return path;
        const QFileInfo info(path);
        const QString found = Folders::findFile(info.path(), info.fileName());
        return found.isEmpty() ? path : found;
    }

    static bool containsName(const QStringList& names, const QString& name)
    {
        return names.contains(name, Qt::CaseInsensitive);
    }

    void load()
    {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly))
            return;
        QByteArray bytes = file.readAll();
        // The mark is stripped before decoding and remembered so save puts it back.
        if (bytes.startsWith(kUtf8Bom)) {
            bom_ = true;
            bytes.remove(0, kUtf8Bom.size());
        }
        QStringDecoder utf8(QStringConverter::Utf8);
        QString text = utf8.decode(bytes);
        // Any sequence that is invalid as UTF-8 makes the whole file Windows-1252, decoded again
        // from the raw bytes.
        if (utf8.hasError()) {
            win1252_ = true;
            text = QString::fromStdString(xb::toUtf8(bytes.toStdString(), xb::CodePage::Win1252));
        }
        // One CRLF anywhere marks the file as CRLF; splitting on "\n" and chopping "\r" handles
        // both endings, and the empty piece after a final newline is dropped so save adds no extra
        // line.
        crlf_ = text.contains(QStringLiteral("\r\n"));
        lines_ = text.split(u'\n');
        if (!lines_.isEmpty() && lines_.back().isEmpty())
            lines_.removeLast();
        for (QString& line : lines_) {
            if (line.endsWith(u'\r'))
                line.chop(1);
        }
    }

    QString path_;
    QStringList lines_;
    bool crlf_ = false;
    bool bom_ = false;
    bool win1252_ = false;
};

IniFile::IniFile(QString path) : path_(std::move(path)) {}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    // Each read builds a new Content and so reads the file again, seeing writes made since the
    // last call.
    return Content(path_).value(section, key).value_or(defaultValue);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    int value = defaultValue;
    // A value that is present but not a number keeps the default, since parseInteger leaves value
    // untouched on failure.
    if (const auto text = Content(path_).value(section, key))
        parseInteger(*text, value);
    return value;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    bool value = defaultValue;
    if (const auto text = Content(path_).value(section, key))
        parseBool(*text, value);
    return value;
}

bool IniFile::sectionExists(const QString& section) const
{
    return Content(path_).findSection(section) >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return Content(path_).value(section, key).has_value();
}

QStringList IniFile::sections() const
{
    return Content(path_).sections();
}

QStringList IniFile::keys(const QString& section) const
{
    return Content(path_).keys(section);
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // Names are checked as given but stored trimmed, so " Main " writes section Main.
    if (!storableName(section, true) || !storableName(key, false))
        return false;
    Content content(path_);
    content.set(section.trimmed(), key.trimmed(), oneLine(value));
    return content.save(private_);
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::deleteKey(const QString& section, const QString& key)
{
    Content content(path_);
    // Nothing to remove counts as success without touching the file; only an actual removal is
    // saved.
    return !content.removeKey(section, key) || content.save(private_);
}

bool IniFile::eraseSection(const QString& section)
{
    Content content(path_);
    return !content.removeSection(section) || content.save(private_);
}

} // namespace zv::sys
