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
        if (used + n > maxBytes)
            break;
        out += ch;
        used += n;
        i += step - 1;
    }
    return out;
}

} // namespace gbk
