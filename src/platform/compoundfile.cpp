/*
 * Pulls one named stream out of an OLE compound file held in memory. The constructor checks the
 * header, loads the sector allocation table and then the directory, in that order because the
 * directory is itself a chain followed through the table. A lookup among the root's children gives
 * an entry index, and the stream is then gathered from full sectors or from the mini stream,
 * depending on its size. Inconsistencies found on the way throw Damaged, which ends as an empty
 * result with an error text.
 */
#include "platform/compoundfile.h"

#include <QList>
#include <QSet>
#include <QtEndian>

namespace {

constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr int HeaderDifatEntries = 109;
constexpr int DirectoryEntrySize = 128;

quint32 u32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 u16(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

struct Damaged {
};

class CompoundFile
{
public:
    explicit CompoundFile(const QByteArray &file) : m_file(file)
    {
        if (file.size() < 512 || !file.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
            throw Damaged();
        // Both sizes are stored as powers of two: a shift of 9 means 512-byte sectors, 12 means
        // 4096.
        const int shift = u16(file, 30);
        const int miniShift = u16(file, 32);
        if ((shift != 9 && shift != 12) || miniShift < 1 || miniShift >= shift)
            throw Damaged();
        m_sector = 1 << shift;
        m_miniSector = 1 << miniShift;
        m_miniCutoff = u32(file, 56);
        // The header fills the place of the first sector and is not counted, while a partial last
        // sector is. With 512-byte sectors a file of 1300 bytes gives 1811 / 512 = 3, less 1, so 2
        // sectors.
        m_sectorCount = quint32((file.size() + m_sector - 1) / m_sector) - 1;
        // readFat uses these counts as loop limits, so counts beyond what the file can hold are
        // refused first.
        if (u32(file, 44) > m_sectorCount || u32(file, 72) > m_sectorCount)
            throw Damaged();
        readFat(u32(file, 44), u32(file, 68), u32(file, 72));
        // Needs m_fat, so it must follow readFat. At least one whole entry is required because the
        // root's fields are later read from entry 0 without a further check.
        m_directory = chain(u32(file, 48));
        if (m_directory.size() < DirectoryEntrySize)
            throw Damaged();
    }

    // The entry of that name among the root's children, or -1.
    int rootChild(const QString &name) const
    {
        // Offset 76 of entry 0 points to the root's first child; 68 and 72 link each child to its
        // siblings. The whole tree is walked instead of searched by name order, and offset 76 of
        // the children is not followed, so the contents of nested storages stay out of reach.
        QList<quint32> pending{u32(m_directory, 76)};
        QSet<quint32> seen;
        while (!pending.isEmpty()) {
            const quint32 id = pending.takeLast();
            // The seen set ends the walk when sibling links form a loop, and entryExists keeps the
            // raw reads below inside the directory.
            if (id == NoStream || seen.contains(id) || !entryExists(id))
                continue;
            seen.insert(id);
            // Type 2 is a stream. A storage of the same name is passed over and the walk goes on.
            if (entryName(id).compare(name, Qt::CaseInsensitive) == 0 && entryType(id) == 2)
                return int(id);
            pending << u32(m_directory, qsizetype(id) * DirectoryEntrySize + 68)
                    << u32(m_directory, qsizetype(id) * DirectoryEntrySize + 72);
        }
        return -1;
    }

    QByteArray stream(int id) const
    {
        const qsizetype at = qsizetype(id) * DirectoryEntrySize;
        const quint32 start = u32(m_directory, at + 116);
        const quint64 size = u32(m_directory, at + 120); // files of 512-byte sectors keep no high half
        QByteArray bytes;
        // Streams shorter than the header's cutoff lie in mini sectors: with a cutoff of 4096, one
        // of 4095 bytes goes through miniChain and one of 4096 through chain.
        if (size < m_miniCutoff)
            bytes = miniChain(start, size);
        else
            bytes = chain(start);
        // Chains deliver whole sectors, so a surplus is normal and cut off below; too few bytes
        // mean a broken chain.
        if (quint64(bytes.size()) < size)
            throw Damaged();
        return bytes.left(qsizetype(size));
    }

private:
    bool entryExists(quint32 id) const { return (qsizetype(id) + 1) * DirectoryEntrySize <= m_directory.size(); }
    int entryType(quint32 id) const { return quint8(m_directory.at(qsizetype(id) * DirectoryEntrySize + 66)); }
    QString entryName(quint32 id) const
    {
        const qsizetype at = qsizetype(id) * DirectoryEntrySize;
        // The length counts bytes with the closing null and is capped at the 64 bytes of the name
        // field. "Workbook" is stored as 18, which gives 18 / 2 - 1 = 8 characters.
        const int bytes = qMin<int>(u16(m_directory, at + 64), 64);
        if (bytes < 2)
            return QString();
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(m_directory.constData() + at), bytes / 2 - 1);
    }

    QByteArray sector(quint32 n) const
    {
        if (n >= m_sectorCount)
            throw Damaged();
        // Sector 0 begins after the header, hence n + 1.
        return m_file.mid((qsizetype(n) + 1) * m_sector, m_sector);
    }

    // Gathers the ids of the sectors that hold the allocation table, first from the header and
    // then from the linked extra sectors, and joins their contents into m_fat, where entry n names
    // the sector that follows sector n.
    void readFat(quint32 fatSectors, quint32 difatStart, quint32 difatSectors)
    {
        QList<quint32> fatIds;
        for (int i = 0; i < HeaderDifatEntries && quint32(fatIds.size()) < fatSectors; ++i)
            fatIds << u32(m_file, 76 + 4 * i);
        quint32 next = difatStart;
        for (quint32 d = 0; d < difatSectors && quint32(fatIds.size()) < fatSectors; ++d) {
            const QByteArray s = sector(next);
            // The last four bytes of such a sector link to the next one, so 512 bytes hold 127
            // ids.
            const int perSector = m_sector / 4 - 1;
            for (int i = 0; i < perSector && quint32(fatIds.size()) < fatSectors; ++i)
                fatIds << u32(s, 4 * i);
            next = u32(s, 4 * perSector);
        }
        for (quint32 id : fatIds) {
            const QByteArray s = sector(id);
            for (int i = 0; i < m_sector / 4; ++i)
                m_fat << u32(s, 4 * i);
        }
        // The mini table is an ordinary chain and can be followed only now that m_fat is complete.
        const quint32 miniFatStart = u32(m_file, 60);
        if (miniFatStart != EndOfChain && miniFatStart != NoStream) {
            const QByteArray miniFat = chain(miniFatStart);
            for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4)
                m_miniFat << u32(miniFat, i);
        }
    }

    // The sectors of a chain in order; a chain that loops or leaves the file is damage.
    QByteArray chain(quint32 start) const
    {
        QByteArray bytes;
        quint32 steps = 0;
        // A sound chain cannot have more steps than the file has sectors, so the step count
        // catches loops.
        for (quint32 n = start; n != EndOfChain; n = m_fat.value(n, NoStream)) {
            if (n >= quint32(m_fat.size()) || ++steps > m_sectorCount)
                throw Damaged();
            bytes += sector(n);
        }
        return bytes;
    }

    QByteArray miniChain(quint32 start, quint64 size) const
    {
        if (size == 0)
            return QByteArray();
        // The mini stream is the root entry's own data. It is loaded when the first small stream
        // is asked for and then kept.
        if (m_miniStream.isNull())
            m_miniStream = chain(u32(m_directory, 116));
        QByteArray bytes;
        quint32 steps = 0;
        for (quint32 n = start; n != EndOfChain; n = m_miniFat.value(n, NoStream)) {
            const qsizetype at = qsizetype(n) * m_miniSector;
            if (n >= quint32(m_miniFat.size()) || ++steps > quint32(m_miniFat.size()) ||
                at + m_miniSector > m_miniStream.size())
                throw Damaged();
            bytes += m_miniStream.mid(at, m_miniSector);
        }
        return bytes;
    }

    // Only a reference is held, so the file's bytes must outlive this object.
    const QByteArray &m_file;
    int m_sector = 512;
    int m_miniSector = 64;
    quint32 m_miniCutoff = 4096;
    quint32 m_sectorCount = 0;
    QList<quint32> m_fat;
    QList<quint32> m_miniFat;
    QByteArray m_directory;
    mutable QByteArray m_miniStream;
};

} // namespace

QByteArray ReadCompoundStream(const QByteArray &file, const QString &name, QString &error)
{
    try {
        const CompoundFile cf(file);
        const int id = cf.rootChild(name);
        // A missing stream is not damage and has its own message. error is written only on
        // failure; on success it keeps what the caller had in it.
        if (id < 0) {
            error = QStringLiteral("文件中没有%1数据流").arg(name);
            return QByteArray();
        }
        return cf.stream(id);
    } catch (const Damaged &) {
        error = QStringLiteral("文件不完整或已损坏");
        return QByteArray();
    }
}
