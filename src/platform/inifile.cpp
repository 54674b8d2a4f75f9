/*
 * Keeps an INI file as a list of its lines plus an index of sections and entries that refer to
 * those lines by number. The constructor reads the bytes, settles the encoding and parses; reading
 * a value uses the index alone. WriteString changes the lines and the index together, and nothing
 * reaches the disk until UpdateFile joins the lines and encodes them as they were read. Both ways
 * of saving fill a separate file first and then put it in place of the old one.
 */
#include "platform/inifile.h"

#include "platform/gbk.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void refuse(const QString &message)
{
    throw IniFileError(message.toStdString());
}

[[noreturn]] void cannotWrite(const QString &path)
{
    throw std::runtime_error(QStringLiteral("cannot write %1").arg(path).toStdString());
}

// Only a regular file (links followed) of modest size is read. It is looked at
// before it is opened, so a pipe or a device is never opened at all, and opened
// without waiting, so one put in its place meanwhile is refused as well.
// False when there is nothing to read: no such file, or no right to read it.
bool readFileBytes(const QString &path, TIniFile::Access access, QByteArray &out)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        return false;
    const auto check = [&](const struct stat &s) {
        if (!S_ISREG(s.st_mode))
            refuse(QStringLiteral("文件%1 不是普通文件，不能读取！").arg(path));
        if (s.st_size > TIniFile::MaxFileSize)
            refuse(QStringLiteral("文件%1 超过%2字节，不能读取！").arg(path).arg(TIniFile::MaxFileSize));
        // Mode 0640 is refused here, 0600 passes.
        if (access == TIniFile::Access::OwnerOnly && (s.st_mode & (S_IRGRP | S_IROTH)))
            refuse(QStringLiteral("文件%1 除所有者外其他用户也能读取，不能使用！请把它的权限改为只有所有者能读写。")
                       .arg(path));
    };
    check(st);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Closes the descriptor on every way out, including the exceptions thrown by refuse.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0)
        return false;
    check(st);
    // One byte more than the limit, so that a file of exactly the limit can be told from one that
    // has outgrown it.
    out.resize(TIniFile::MaxFileSize + 1);
    qsizetype got = 0;
    while (got < out.size()) {
        // A read may deliver less than asked for, so it is repeated until the end of the file; an
        // interrupted call is simply tried again.
        const ssize_t n = ::read(fd, out.data() + got, size_t(out.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    if (got > TIniFile::MaxFileSize) // it grew while being read
        refuse(QStringLiteral("文件%1 超过%2字节，不能读取！").arg(path).arg(TIniFile::MaxFileSize));
    out.truncate(got);
    return true;
}

// The new contents go into a file that only its owner may open from the moment it
// exists, which then takes the old file's place in one step.
void writeOwnerOnly(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        // The temporary file lies beside the target because rename replaces in one step only
        // within one file system. O_EXCL makes a name already in use fail with EEXIST, and then
        // another random name is tried, up to 16 in all; other errors end the attempts at once.
        temp = target + ".new" + QByteArray::number(QRandomGenerator::system()->generate(), 36);
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        cannotWrite(path);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    // The data is forced to disk before the rename, so the final name does not come to stand for
    // contents that are not yet stored.
    const bool written = done == bytes.size() && ::fsync(fd) == 0;
    // The order of the tests matters: close runs in every case, and rename only after a complete
    // write. On failure the temporary file is removed and the old file stays as it was.
    if (::close(fd) != 0 || !written || ::rename(temp.constData(), target.constData()) != 0) {
        ::unlink(temp.constData());
        cannotWrite(path);
    }
}

} // namespace

TIniFile::TIniFile(QString path, Access access) : m_path(std::move(path)), m_access(access)
{
    QByteArray bytes;
    // When there is nothing to read, the object stays empty, so reads give the caller's defaults
    // and a later save uses GBK and "\r\n".
    if (readFileBytes(m_path, m_access, bytes))
        parse(decode(bytes));
}

namespace {

// The text of the bytes in that encoding; false when they are not valid in it.
bool decodeAs(QStringConverter::Encoding encoding, const QByteArray &bytes, QString &text)
{
    // Stateless makes a sequence cut off at the end of the bytes an error; otherwise the decoder
    // would wait for the rest of it.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    text = decoder.decode(bytes);
    return !decoder.hasError();
}

bool isAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

} // namespace

// Tries the byte-order marks first, then UTF-8, then GBK, and refuses the file if none fits. It
// also sets m_encoding, which encode later uses to write the text back in the same form.
QString TIniFile::decode(const QByteArray &bytes)
{
    QString text;
    const auto refuseAs = [&](const QString &encoding) {
        refuse(QStringLiteral("文件%1 的编码是%2，但其中有该编码不允许的字节，不能读取！请用GBK或UTF-8重新保存。")
                   .arg(m_path, encoding));
    };
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_encoding = Encoding::Utf8WithMark;
        // The mark is cut off so that it does not become part of the first line; encode puts it
        // back.
        if (!decodeAs(QStringConverter::Utf8, bytes.mid(3), text))
            refuseAs(QStringLiteral("UTF-8(带BOM)"));
        return text;
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool little = bytes.startsWith("\xFF\xFE");
        m_encoding = little ? Encoding::Utf16LE : Encoding::Utf16BE;
        if (!decodeAs(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE, bytes.mid(2), text))
            refuseAs(QStringLiteral("UTF-16"));
        return text;
    }
    // Without a mark: GBK as the system writes it, unless the bytes are valid UTF-8
    // with characters beyond ASCII (Chinese in GBK practically never is).
    if (!isAscii(bytes) && decodeAs(QStringConverter::Utf8, bytes, text)) {
        m_encoding = Encoding::Utf8;
        return text;
    }
    m_encoding = Encoding::Gbk;
    text = gbk::decode(bytes);
    // Bytes that GBK does not allow do not survive the round trip. The comparison also makes sure
    // that lines nobody changes can be written back byte for byte.
    if (gbk::encode(text) != bytes)
        refuse(QStringLiteral("文件%1 既不是GBK也不是UTF-8编码，不能读取！请用GBK或UTF-8重新保存。").arg(m_path));
    return text;
}

QByteArray TIniFile::encode(const QString &text) const
{
    switch (m_encoding) {
    case Encoding::Gbk:
        return gbk::encode(text);
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Utf8WithMark:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        const bool little = m_encoding == Encoding::Utf16LE;
        // Without the WriteBom flag the encoder adds no mark, so it is put in front by hand.
        QStringEncoder encoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return QByteArray(little ? "\xFF\xFE" : "\xFE\xFF") + QByteArray(encoder.encode(text));
    }
    }
    return gbk::encode(text);
}

void TIniFile::parse(const QString &text)
{
    // One "\r\n" anywhere keeps the default, so a file with mixed line ends is saved with "\r\n"
    // throughout.
    if (!text.contains(QStringLiteral("\r\n")) && text.contains(QLatin1Char('\n')))
        m_lineEnd = QStringLiteral("\n");
    m_lines = text.split(QLatin1Char('\n'));
    for (QString &l : m_lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // The last line end leaves an empty last piece, which is the end of the file.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
    Section *current = nullptr;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString line = m_lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // A repeated heading continues the section first opened under that name, so its keys
            // join the earlier ones while keeping their own line numbers.
            current = nullptr;
            for (Section &s : m_sections)
                if (s.name.compare(name, Qt::CaseInsensitive) == 0)
                    current = &s;
            if (!current) {
                m_sections.append(Section{name, {}, i});
                // Taken anew after the append, which may move the list's elements.
                current = &m_sections.last();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without a key, and lines before the first heading, stay in m_lines only: they are
        // saved again but cannot be looked up.
        if (eq <= 0 || !current)
            continue;
        // Only the first "=" separates, and spaces after it belong to the value: "a = b=c" gives
        // the key "a" and the value " b=c".
        current->entries.append(Entry{line.left(eq).trimmed(), line.mid(eq + 1), i});
    }
}

void TIniFile::insertLine(int at, const QString &line)
{
    m_lines.insert(at, line);
    for (Section &s : m_sections) {
        if (s.line >= at)
            ++s.line;
        for (Entry &e : s.entries)
            if (e.line >= at)
                ++e.line;
    }
}

// The first of several equal keys wins. The pointer leads into m_sections, so it must not be kept
// across a WriteString.
const TIniFile::Entry *TIniFile::find(const QString &section, const QString &key) const
{
    for (const Section &s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        for (const Entry &e : s.entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return &e;
    }
    return nullptr;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const Entry *e = find(section, key);
    return e ? e->value : def;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    for (const Section &s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            for (const Entry &e : s.entries)
                keys << e.key;
    return keys;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    const Entry *e = find(section, key);
    if (!e)
        return def;
    const QString v = e->value.trimmed();
    if (v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    // "2" counts as true, while text such as "yes" gives the default and no exception, unlike
    // ReadInteger.
    const int n = v.toInt(&ok);
    return ok ? n != 0 : def;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    const Entry *e = find(section, key);
    if (!e)
        return def;
    bool ok = false;
    const int v = e->value.toInt(&ok);
    // Only a missing key gives the default; a key with an empty value throws as well.
    if (!ok)
        throw std::runtime_error(QStringLiteral("\"%1\"不是有效整数!").arg(e->value).toStdString());
    return v;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    return find(section, key);
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    Section *sec = nullptr;
    for (Section &s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            sec = &s;
    if (!sec) {
        // Sets a new section off with one blank line, unless the file is empty or already ends in
        // one.
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines.append(QString());
        m_lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        m_sections.append(Section{section, {}, int(m_lines.size()) - 1});
        sec = &m_sections.last();
    }
    for (Entry &e : sec->entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = value;
            // The key keeps the spelling it has in the file; spaces around the "=" are not kept.
            m_lines[e.line] = e.key + QLatin1Char('=') + value;
            return;
        }
    // After the section's last key, or right under its heading.
    const int at = (sec->entries.isEmpty() ? sec->line : sec->entries.last().line) + 1;
    insertLine(at, key + QLatin1Char('=') + value);
    sec->entries.append(Entry{key, value, at});
}

void TIniFile::UpdateFile() const
{
    QString text;
    // The last line gets a line end too, even if the file had none there.
    for (const QString &line : m_lines)
        text += line + m_lineEnd;
    const QByteArray bytes = encode(text);
    if (m_access == Access::OwnerOnly) {
        writeOwnerOnly(m_path, bytes);
        return;
    }
    // QSaveFile replaces the old file only in commit, so a failed write leaves it untouched.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) < 0 || !f.commit())
        cannotWrite(m_path);
}
