/*
 * Encodes and decodes credential strings, password hashes and the older scrambled passwords, with
 * keys taken from a settings file. A credential string joins a DES-encrypted id and a text
 * encrypted under a key derived from that id, so decoding must recover the id first; a password
 * hash is the MD5 of such a string. The older form masks the bytes, writes them as Base64 and
 * shuffles the characters in small groups, and its decoder undoes these steps in reverse order.
 * Both schemes read their keys through Secrets(), which loads the file on first use unless
 * SetSecrets has supplied them. The QString functions at the end convert to and from GBK around
 * the byte functions.
 */
#include "foundation/credentials.h"

#include "foundation/session.h"
#include "platform/gbk.h"
#include "platform/inifile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <optional>

// The single-block DES primitive is only offered by the deprecated low-level API;
// ECB with the default provider would need the legacy provider loaded.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

namespace {

// Empty until Secrets() loads the file or SetSecrets fills it, then shared by all functions here.
std::optional<CredentialSecrets> g_secrets;

QByteArray trimBlanksAndControls(const QByteArray &s)
{
    qsizetype b = 0, e = s.size();
    // The unsigned cast matters: where char is signed, GBK bytes from 0x80 up would be negative
    // and be trimmed as if they were blanks.
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.mid(b, e - b);
}

QByteArray cutAtZero(const QByteArray &s)
{
    const qsizetype z = s.indexOf('\0');
    return z < 0 ? s : s.left(z);
}

QList<int> parseList(const QString &text)
{
    QList<int> out;
    for (const QString &p : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int v = p.trimmed().toInt(&ok);
        // One bad entry discards the whole list; isValid then rejects the empty result, so a
        // half-read list is never used.
        if (!ok)
            return {};
        out << v;
    }
    return out;
}

QString joinList(const QList<int> &l)
{
    QStringList parts;
    for (int v : l)
        parts << QString::number(v);
    return parts.join(QLatin1Char(','));
}

// With the size right, every value in range and none repeated, each index occurs exactly once.
// Shuffling and unshuffling undo each other only under that condition.
bool isPermutation(const QList<int> &p, int n)
{
    if (p.size() != n)
        return false;
    QList<bool> seen(n, false);
    for (int v : p) {
        if (v < 0 || v >= n || seen[v])
            return false;
        seen[v] = true;
    }
    return true;
}

const QList<int> &permFor(int n)
{
    const CredentialSecrets &s = Secrets();
    return n == 5 ? s.Shuffle5 : (n == 4 ? s.Shuffle4 : s.Shuffle3);
}

// Size of the next shuffle group, 0 when the rest stays as it is. 13 characters split into 5, 5
// and 3; 12 split into 5 and 5 with the last two left in place.
int groupSizeAt(qsizetype remaining)
{
    if (remaining >= 5)
        return 5;
    if (remaining == 4 || remaining == 3)
        return static_cast<int>(remaining);
    return 0;
}

} // namespace

bool CredentialSecrets::isValid() const
{
    if (CredentialKey.size() != 14 || ScramblerKey.size() != 8 || Sentinel.size() != 10)
        return false;
    // The order's length is the divisor in i % size when masking, so it must not be zero. Repeated
    // indexes are allowed, unlike in the shuffles.
    if (ScramblerOrder.isEmpty())
        return false;
    for (int i : ScramblerOrder)
        if (i < 0 || i >= 8)
            return false;
    return isPermutation(Shuffle5, 5) && isPermutation(Shuffle4, 4) && isPermutation(Shuffle3, 3);
}

CredentialSecrets LoadCredentialSecrets(const QString &path)
{
    if (!QFile::exists(path))
        throw CredentialError("credential settings file not found: " + path.toStdString());
    const TIniFile ini(path, TIniFile::Access::OwnerOnly);
    CredentialSecrets s;
    s.CredentialKey = ini.ReadString("KEYS", "CredentialKey", {}).toLatin1();
    s.ScramblerKey = ini.ReadString("KEYS", "ScramblerKey", {}).toLatin1();
    s.ScramblerOrder = parseList(ini.ReadString("KEYS", "ScramblerOrder", {}));
    s.Shuffle5 = parseList(ini.ReadString("KEYS", "Shuffle5", {}));
    s.Shuffle4 = parseList(ini.ReadString("KEYS", "Shuffle4", {}));
    s.Shuffle3 = parseList(ini.ReadString("KEYS", "Shuffle3", {}));
    s.Sentinel = ini.ReadString("KEYS", "Sentinel", {}).toLatin1();
    s.FallbackUser = ini.ReadString("FALLBACK", "User", {});
    s.FallbackPassword = ini.ReadString("FALLBACK", "Password", {});
    // A key absent from the file reads as empty and is caught here. The fallback user and password
    // are not part of the check and may be empty.
    if (!s.isValid())
        throw CredentialError("credential settings file is damaged: " + path.toStdString());
    return s;
}

// Section and key names must stay the same as in LoadCredentialSecrets. The values are written
// without calling isValid, so a bad set shows up only at the next load.
void SaveCredentialSecrets(const QString &path, const CredentialSecrets &s)
{
    TIniFile ini(path, TIniFile::Access::OwnerOnly);
    ini.WriteString("KEYS", "CredentialKey", QString::fromLatin1(s.CredentialKey));
    ini.WriteString("KEYS", "ScramblerKey", QString::fromLatin1(s.ScramblerKey));
    ini.WriteString("KEYS", "ScramblerOrder", joinList(s.ScramblerOrder));
    ini.WriteString("KEYS", "Shuffle5", joinList(s.Shuffle5));
    ini.WriteString("KEYS", "Shuffle4", joinList(s.Shuffle4));
    ini.WriteString("KEYS", "Shuffle3", joinList(s.Shuffle3));
    ini.WriteString("KEYS", "Sentinel", QString::fromLatin1(s.Sentinel));
    ini.WriteString("FALLBACK", "User", s.FallbackUser);
    ini.WriteString("FALLBACK", "Password", s.FallbackPassword);
    ini.UpdateFile();
}

QString CredentialSecretsPath()
{
    const QByteArray env = qgetenv("YK_CREDENTIAL_FILE");
    // A variable that is set but empty counts as not set.
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return ProgramFolder() + QStringLiteral("Credential.INI");
}

const CredentialSecrets &Secrets()
{
    // If loading throws, g_secrets stays empty and the next call tries the file again.
    if (!g_secrets)
        g_secrets = LoadCredentialSecrets(CredentialSecretsPath());
    return *g_secrets;
}

// Takes the values as given, without isValid; the caller must pass a complete set, since the
// masking and shuffling code indexes by it.
void SetSecrets(const CredentialSecrets &s)
{
    g_secrets = s;
}

QByteArray Md5Digest(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5);
}

// Gives lowercase digits, 32 for an MD5 digest. Callers that need uppercase convert the result
// themselves.
QByteArray DigestToHex(const QByteArray &digest)
{
    return digest.toHex();
}

// Uses the first 8 key bytes and fills a shorter key with zeros. The unchecked call skips the
// parity test, which keys made of plain text need not meet.
static DES_key_schedule scheduleFor(const QByteArray &key)
{
    DES_cblock k{};
    for (int i = 0; i < 8 && i < key.size(); ++i)
        k[i] = static_cast<unsigned char>(key[i]);
    DES_key_schedule ks;
    DES_set_key_unchecked(&k, &ks);
    return ks;
}

QByteArray DesEncryptText(const QByteArray &text, const QByteArray &key)
{
    if (text.isEmpty())
        return {};
    // Decryption strips trailing zeros as padding, so a text ending in one could not be restored.
    if (text.endsWith('\0'))
        throw CredentialError("Error: the last char is NULL char.");
    QByteArray padded = text;
    // Fills up to a whole number of 8-byte blocks: 10 bytes become 16, while 16 stay 16.
    while (padded.size() % 8)
        padded.append('\0');
    DES_key_schedule ks = scheduleFor(key);
    QByteArray out(padded.size(), '\0');
    for (qsizetype off = 0; off < padded.size(); off += 8) {
        DES_cblock in, res;
        memcpy(in, padded.constData() + off, 8);
        DES_ecb_encrypt(&in, &res, &ks, DES_ENCRYPT);
        memcpy(out.data() + off, res, 8);
    }
    return out;
}

QByteArray DesDecryptText(const QByteArray &bytes, const QByteArray &key)
{
    DES_key_schedule ks = scheduleFor(key);
    QByteArray out;
    // An incomplete block at the end is ignored.
    for (qsizetype off = 0; off + 8 <= bytes.size(); off += 8) {
        DES_cblock in, res;
        memcpy(in, bytes.constData() + off, 8);
        DES_ecb_encrypt(&in, &res, &ks, DES_DECRYPT);
        out.append(reinterpret_cast<const char *>(res), 8);
    }
    while (out.endsWith('\0'))
        out.chop(1);
    return out;
}

QByteArray DesEncryptToHex(const QByteArray &text, const QByteArray &key)
{
    return DesEncryptText(text, key).toHex();
}

// Reads digits of either case from the left: "3F" gives 3 * 16 + 15 = 63. Nothing limits the
// length, so callers should pass short strings; DesDecryptFromHex passes two digits at a time.
int HexByteValue(const QByteArray &hex)
{
    int value = 0;
    for (char c : hex) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            throw CredentialError("Error: not a Hex String");
        value = value * 16 + d;
    }
    return value;
}

QByteArray DesDecryptFromHex(const QByteArray &hex, const QByteArray &key)
{
    QByteArray bytes;
    // An odd digit left at the end is dropped; a character that is no hex digit throws
    // CredentialError.
    for (qsizetype i = 0; i + 2 <= hex.size(); i += 2)
        bytes.append(static_cast<char>(HexByteValue(hex.mid(i, 2))));
    return DesDecryptText(bytes, key);
}

// The first 8 uppercase hex digits of the id's MD5 serve as the DES key. Their case counts, since
// the key is made of the character bytes; encoding and decoding must both go through here.
static QByteArray derivedKey(const QByteArray &id)
{
    return DigestToHex(Md5Digest(id)).toUpper().left(8);
}

QByteArray EncodeCredential(const QByteArray &idIn, const QByteArray &textIn)
{
    const QByteArray id = trimBlanksAndControls(idIn);
    QByteArray text = trimBlanksAndControls(textIn);
    // An id over 8 bytes gives an empty result rather than an error, so callers have to look for
    // it.
    if (id.size() > 8)
        return {};
    const QByteArray idPart = DesEncryptToHex(id, Secrets().CredentialKey).toUpper();
    // Text is limited to 24 bytes, three DES blocks. It is trimmed again because the cut may leave
    // blanks at the new end.
    if (text.size() > 24)
        text = trimBlanksAndControls(text.left(24));
    const QByteArray key = derivedKey(id);
    QByteArray textPart;
    // Each 8-byte piece becomes 16 hex digits, the last one padded: 10 bytes give 32 digits. A
    // two-byte GBK character may be split between pieces, and decoding joins them before anything
    // reads the characters.
    for (qsizetype off = 0; off < text.size(); off += 8)
        textPart += DesEncryptToHex(text.mid(off, 8), key).toUpper();
    return idPart + "====" + textPart + "++++";
}

void DecodeCredential(const QByteArray &credential, QByteArray &id, QByteArray &text)
{
    const qsizetype p1 = credential.indexOf("====");
    const qsizetype p2 = credential.indexOf("++++");
    // Without "====" both results come out empty; without a "++++" after it only the text does.
    const QByteArray idHex = p1 >= 0 ? credential.left(p1) : QByteArray();
    const QByteArray textHex = (p1 >= 0 && p2 > p1) ? credential.mid(p1 + 4, p2 - p1 - 4) : QByteArray();
    QList<QByteArray> parts;
    const qsizetype n = textHex.size();
    // Cuts the digits into blocks of 16, matching the pieces EncodeCredential wrote; the third
    // part takes all that remains. Each is decrypted alone, so padding zeros are stripped part by
    // part.
    if (n <= 16)
        parts << textHex;
    else if (n <= 32)
        parts << textHex.left(16) << textHex.mid(16);
    else
        parts << textHex.left(16) << textHex.mid(16, 16) << textHex.mid(32);
    // The id has to come first, because the key for the text is derived from it.
    id = cutAtZero(DesDecryptFromHex(idHex, Secrets().CredentialKey));
    const QByteArray key = derivedKey(id);
    QByteArray out;
    for (const QByteArray &p : parts)
        if (!p.isEmpty())
            out += DesDecryptFromHex(p, key);
    text = cutAtZero(out);
}

// The hash covers the exact credential string, so a change to the trimming, letter case, markers
// or 24-byte limit in EncodeCredential would stop stored hashes from matching.
QByteArray HashPassword(qint64 employeeNo, const QByteArray &password)
{
    // Keeps the last eight decimal digits to fit the id limit: 123456789012 gives 56789012.
    // Leading zeros vanish, so 1200000034 gives 34.
    const QByteArray id = QByteArray::number(employeeNo % 100000000);
    return DigestToHex(Md5Digest(EncodeCredential(id, password))).toUpper();
}

QByteArray Base64DecodeText(const QByteArray &textIn)
{
    QByteArray text = textIn;
    // Restores the "=" signs that EncodeOldPassword removed, judging by length: 14 characters get
    // two, 15 get one. With a remainder of 1 nothing is added and the loop skips the last
    // character.
    if (text.size() % 4 == 2)
        text += "==";
    else if (text.size() % 4 == 3)
        text += "=";
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        return 63; // '/' and anything outside the alphabet
    };
    QByteArray out;
    for (qsizetype i = 0; i + 4 <= text.size(); i += 4) {
        const char c[4] = {text[i], text[i + 1], text[i + 2], text[i + 3]};
        const int v0 = val(c[0]), v1 = val(c[1]);
        // Four 6-bit values make three bytes. For "TWFu", T is 19 and W is 22, so the first byte
        // is 76 | 1 = 77, the letter M.
        out.append(static_cast<char>((v0 << 2) | (v1 >> 4)));
        // "=" in third place means the group holds one byte; in fourth place, two.
        if (c[2] == '=')
            break;
        const int v2 = val(c[2]);
        out.append(static_cast<char>(((v1 & 0xF) << 4) | (v2 >> 2)));
        if (c[3] == '=')
            break;
        const int v3 = val(c[3]);
        out.append(static_cast<char>(((v2 & 0x3) << 6) | v3));
    }
    return out;
}

QByteArray UnmaskWithKey(const QByteArray &text)
{
    const CredentialSecrets &s = Secrets();
    QByteArray out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char k = s.ScramblerKey[s.ScramblerOrder[i % s.ScramblerOrder.size()]];
        // Subtraction wraps at 256 and so undoes the addition in EncodeOldPassword: 5 - 65 gives
        // 196, and 196 + 65 gives 5 again. The order list starts over when i passes its end.
        out[i] = static_cast<char>(static_cast<unsigned char>(out[i]) - static_cast<unsigned char>(k));
    }
    return out;
}

QByteArray UnshuffleGroups(const QByteArray &text)
{
    QByteArray out = text;
    qsizetype pos = 0;
    while (int n = groupSizeAt(text.size() - pos)) {
        const QList<int> &p = permFor(n);
        // Reads from the untouched input, so no character is overwritten before it is used. With
        // the order 2, 0, 1 the group "abc" becomes "cab".
        for (int i = 0; i < n; ++i)
            out[pos + i] = text[pos + p[i]];
        pos += n;
    }
    return out;
}

QByteArray DecodeOldPassword(const QByteArray &stored)
{
    // Unshuffling comes first because the shuffle was applied to the Base64 characters, and
    // unmasking last because the mask was applied to the raw bytes.
    const QByteArray plain = UnmaskWithKey(Base64DecodeText(UnshuffleGroups(stored)));
    return plain == Secrets().Sentinel ? QByteArray() : plain;
}

QByteArray EncodeOldPassword(const QByteArray &plainIn)
{
    const CredentialSecrets &s = Secrets();
    // An empty password is stored as the sentinel, which DecodeOldPassword turns back into an
    // empty one.
    const QByteArray plain = plainIn.isEmpty() ? s.Sentinel : plainIn;
    QByteArray masked = plain;
    for (qsizetype i = 0; i < masked.size(); ++i) {
        const char k = s.ScramblerKey[s.ScramblerOrder[i % s.ScramblerOrder.size()]];
        masked[i] = static_cast<char>(static_cast<unsigned char>(masked[i]) + static_cast<unsigned char>(k));
    }
    QByteArray b64 = masked.toBase64();
    // The signs must go before shuffling, since the group sizes depend on the length. The 10-byte
    // sentinel gives 16 characters, 14 after this, shuffled as 5, 5 and 4.
    while (b64.endsWith('='))
        b64.chop(1);
    QByteArray out = b64;
    qsizetype pos = 0;
    while (int n = groupSizeAt(b64.size() - pos)) {
        const QList<int> &p = permFor(n);
        // Writes to p[i] where UnshuffleGroups reads from p[i]: with the order 2, 0, 1 "cab" goes
        // back to "abc".
        for (int i = 0; i < n; ++i)
            out[pos + p[i]] = b64[pos + i];
        pos += n;
    }
    return out;
}

QByteArray OldFormOfEmptyPassword()
{
    return EncodeOldPassword(QByteArray());
}

// The limits count GBK bytes, so an id of Chinese characters holds at most four. The result is
// plain ASCII, which makes the Latin-1 conversion lossless.
QString EncodeCredentialText(const QString &id, const QString &text)
{
    return QString::fromLatin1(EncodeCredential(gbk::encode(id), gbk::encode(text)));
}

QString EncodeStoredSecretText(const QString &text)
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
    QByteArray id;
    // Eight characters fill the id limit. sizeof counts the closing zero byte, hence the minus 1.
    // The random id makes the same text encode differently on each call, so compare decoded texts,
    // not the strings.
    for (int i = 0; i < 8; ++i)
        id.append(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]);
    return QString::fromLatin1(EncodeCredential(id, gbk::encode(text)));
}

void DecodeCredentialText(const QString &credential, QString &id, QString &text)
{
    QByteArray i, t;
    DecodeCredential(credential.toLatin1(), i, t);
    id = gbk::decode(i);
    text = gbk::decode(t);
}

QString HashPasswordText(qint64 employeeNo, const QString &password)
{
    // The password must be hashed as GBK; another encoding would give a different hash for
    // non-ASCII characters.
    return QString::fromLatin1(HashPassword(employeeNo, gbk::encode(password)));
}

QString DecodeOldPasswordText(const QString &stored)
{
    return gbk::decode(DecodeOldPassword(stored.toLatin1()));
}
