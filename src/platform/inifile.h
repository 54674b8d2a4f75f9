#pragma once
// INI files as the system writes them: GBK text, sections and keys matched
// without regard to case, a missing file or key giving the caller's default.
#include <QList>
#include <QString>

class TIniFile
{
public:
    explicit TIniFile(QString path);

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // Strict integer conversion: a value that is not a whole number throws std::runtime_error.
    int ReadInteger(const QString &section, const QString &key, int def) const;
    bool ValueExists(const QString &section, const QString &key) const;

    void WriteString(const QString &section, const QString &key, const QString &value);
    // Writes the file back in GBK; throws std::runtime_error when it cannot be written.
    void UpdateFile() const;

    const QString &fileName() const { return m_path; }

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };
    const Entry *find(const QString &section, const QString &key) const;

    QString m_path;
    QList<Section> m_sections;
};
