/*
 * Holds one reader for the whole program and implements the one that takes a card from a text
 * file. The file is read afresh on each ReadCard call, and ErrorString words the codes that call
 * returns.
 */
#include "platform/cardreader.h"

#include <QFile>
#include <QStringList>

namespace {
std::unique_ptr<CardReader> &installed()
{
    static std::unique_ptr<CardReader> reader;
    return reader;
}
} // namespace

void InstallCardReader(std::unique_ptr<CardReader> reader)
{
    installed() = std::move(reader);
}

// Null until a reader is installed; the pointer stays owned here and dangles once another reader
// replaces it.
CardReader *InstalledCardReader()
{
    return installed().get();
}

int FileCardReader::ReadCard(const QString &, int, const QString &, const QString &cardType, QString &number,
                             QString &innerNumber)
{
    QFile file(m_path);
    // The early returns below leave number and innerNumber as the caller passed them.
    if (m_path.isEmpty())
        return CardReaderMissing;
    if (!file.exists())
        return CardNotRead;
    // A card holds a few dozen characters; a larger file is not a card.
    if (file.size() > 4096 || !file.open(QIODevice::ReadOnly))
        return CardNotRead;
    QString type;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString key = line.section(QLatin1Char('='), 0, 0).trimmed().toLower();
        // Takes everything after the first '=', so "number=12=3" gives "12=3"; trimming also drops
        // the '\r' of Windows line ends.
        const QString value = line.section(QLatin1Char('='), 1).trimmed();
        if (key == QLatin1String("type"))
            type = value;
        else if (key == QLatin1String("number"))
            number = value;
        else if (key == QLatin1String("inner"))
            innerNumber = value;
    }
    // Checked after the loop so the lines may come in any order; the numbers are already filled by
    // then and must be emptied on a mismatch.
    if (type.compare(cardType, Qt::CaseInsensitive) != 0) {
        number.clear();
        innerNumber.clear();
        return CardTypeNotRead;
    }
    return CardReadOk;
}

QString FileCardReader::ErrorString(int code, const QString &, const QString &)
{
    switch (code) {
    case CardReadOk:
        return QStringLiteral("读卡成功");
    case CardReaderMissing:
        return QStringLiteral("读卡器未连接");
    case CardTypeNotRead:
        return QStringLiteral("卡类型不符");
    case CardNotRead:
        return QStringLiteral("请插卡");
    default:
        return QStringLiteral("读卡错误");
    }
}
