#pragma once
// The one place where text crosses between Unicode (inside the program and the
// database) and the GBK code page (INI files, exchange files, exports).
#include <QByteArray>
#include <QString>

namespace gbk {
QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);
// Length of the text in GBK bytes: the unit in which the system counts field widths.
qsizetype byteLength(const QString &text);
// The longest prefix of the text that fits into maxBytes GBK bytes without splitting a character.
QString leftBytes(const QString &text, qsizetype maxBytes);
// The characters of the text that GBK cannot hold, each once, in their order: those
// the code page lacks (®, ™, subscripts, rare characters) and the euro sign, which
// only Windows' extension of the code page puts at byte 0x80.
QString unrepresentable(const QString &text);
// The text with each character GBK cannot hold replaced by "?".
QString withPlaceholders(const QString &text);
} // namespace gbk
