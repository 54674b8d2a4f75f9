#pragma once
// INI files as the system writes them: GBK text, sections and keys matched
// without regard to case, a missing file or key giving the caller's default.
// A file saved by an editor as UTF-8 (with or without a byte-order mark) or as
// UTF-16 with its mark is read in that encoding; one that is valid in none of them
// is refused with a message naming the file. Writing a file back keeps its
// encoding, its line ends, its comments and the order of its lines.
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

// A file that exists but must not be used: not a regular file, too large, or
// holding secrets that other users can read. The message names the file.
// Also a file whose text is in no encoding the reader knows.
class IniFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class TIniFile
{
public:
    // Shared: settings anyone may read. OwnerOnly: a file of secrets, refused when
    // group or others can read it, and written readable by its owner alone.
    enum class Access { Shared, OwnerOnly };

    // Reads the file; throws IniFileError for a file that must not be used.
    explicit TIniFile(QString path, Access access = Access::Shared);

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // Strict integer conversion: a value that is not a whole number throws std::runtime_error.
    int ReadInteger(const QString &section, const QString &key, int def) const;
    bool ValueExists(const QString &section, const QString &key) const;
    // The keys of a section in file order; empty when the section is missing.
    QStringList ReadSection(const QString &section) const;
    // A whole number as true ("0" false); "true"/"false" in any case as themselves.
    bool ReadBool(const QString &section, const QString &key, bool def) const;

    void WriteString(const QString &section, const QString &key, const QString &value);
    // Writes the file back in GBK; throws std::runtime_error when it cannot be written.
    void UpdateFile() const;

    const QString &fileName() const { return m_path; }

    enum class Encoding { Gbk, Utf8, Utf8WithMark, Utf16LE, Utf16BE };
    // The encoding the file was read in, and is written back in (GBK for a new file).
    Encoding encoding() const { return m_encoding; }

    // No INI file of the system comes near this; anything larger is not one.
    static constexpr qint64 MaxFileSize = 1024 * 1024;

private:
    struct Entry {
        QString key;
        QString value;
        int line = -1; // its line in m_lines
    };
    struct Section {
        QString name;
        QList<Entry> entries;
        int line = -1; // the line of its heading
    };
    const Entry *find(const QString &section, const QString &key) const;
    void parse(const QString &text);
    QString decode(const QByteArray &bytes);
    QByteArray encode(const QString &text) const;
    void insertLine(int at, const QString &line);

    QString m_path;
    Access m_access;
    Encoding m_encoding = Encoding::Gbk;
    QString m_lineEnd = QStringLiteral("\r\n");
    QStringList m_lines; // the file as read, comments and blank lines included
    QList<Section> m_sections;
};
