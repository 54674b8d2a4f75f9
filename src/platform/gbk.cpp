/*
 * Converts text to and from GBK and finds, replaces or measures what the code page makes of it. A
 * text counts as representable when encoding and decoding it gives the same text back. The whole
 * text is tried first, and it is examined character by character only when that fails.
 */
#include "platform/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace gbk {

QByteArray encode(const QString &text)
{
    QStringEncoder enc("GBK");
    QByteArray out = enc.encode(text);
    return out;
}

QString decode(const QByteArray &bytes)
{
    QStringDecoder dec("GBK");
    QString out = dec.decode(bytes);
    return out;
}

namespace {

bool fits(const QString &character)
{
    const QByteArray bytes = encode(character);
    // A lone byte 0x80 is refused even when it decodes back to the same character.
    return bytes != QByteArray(1, '\x80') && decode(bytes) == character;
}

// Calls use(character, fits) for each character (a surrogate pair is one).
template <typename Use> void eachCharacter(const QString &text, Use use)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype step = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, step);
        // ASCII is accepted without the cost of a round trip.
        use(ch, ch.at(0).unicode() < 0x80 || fits(ch));
        i += step - 1;
    }
}

bool allFit(const QString &text)
{
    const QByteArray bytes = encode(text);
    // 0x80 can also be the second byte of a valid two-byte character. A false here is therefore no
    // verdict; it only sends the callers to the test of each character.
    return !bytes.contains('\x80') && decode(bytes) == text;
}

} // namespace

QString unrepresentable(const QString &text)
{
    QString out;
    if (allFit(text))
        return out;
    eachCharacter(text, [&](const QString &ch, bool ok) {
        if (!ok && !out.contains(ch))
            out += ch;
    });
    return out;
}

QString withPlaceholders(const QString &text)
{
    if (allFit(text))
        return text;
    QString out;
    eachCharacter(text, [&](const QString &ch, bool ok) { out += ok ? ch : QStringLiteral("?"); });
    return out;
}

qsizetype byteLength(const QString &text)
{
    return encode(text).size();
}

QString leftBytes(const QString &text, qsizetype maxBytes)
{
    QString out;
    qsizetype used = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype step = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString ch = text.mid(i, step);
        const qsizetype n = encode(ch).size();
        // Stops at the first character that is too wide, even if a narrower one follows. With
        // maxBytes 3, "中中" gives one character of 2 bytes and "中a" fits whole.
        if (used + n > maxBytes)
            break;
        out += ch;
        used += n;
        i += step - 1;
    }
    return out;
}

} // namespace gbk
