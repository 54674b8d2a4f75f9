// Known answers computed independently with the openssl command-line tool and
// a separate script, using the test secrets of tests/support.
#include "foundation/credentials.h"
#include "testdb.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The mode of each file at the moment it was given its name, that is once it held its whole
// contents: a file written with secrets must never have been open to others.
QList<QPair<QByteArray, mode_t>> g_named;

// Called by the wrappers below before they forward the call, while the file can still be found
// under its source name. The mask 07777 drops the file type bits and keeps the permissions. If
// fstatat fails nothing is recorded, so a test must also check that the name it expects is in the
// list.
void noteNamed(int dirfd, const char *from, const char *to, int statFlags)
{
    struct stat st;
    if (::fstatat(dirfd, from, &st, statFlags) == 0)
        g_named.append({QByteArray(to), st.st_mode & 07777});
}

// RTLD_NEXT finds the definition that follows this program's own in the search order, that is the
// C library's. Calling the function by its plain name inside a wrapper would call the wrapper
// again without end.
template <typename Fn> Fn next(const char *name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

} // namespace

// The ways a library puts a finished file in place: renaming it, or linking an unnamed one.
extern "C" int rename(const char *from, const char *to)
{
    // AT_FDCWD resolves a relative path against the working directory, as rename itself does.
    noteNamed(AT_FDCWD, from, to, 0);
    // The static is filled at the first call, so the symbol is looked up once.
    static const auto real = next<int (*)(const char *, const char *)>("rename");
    return real(from, to);
}

extern "C" int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags)
{
    // The rename flags are not handed on: fstatat has a different set of flags.
    noteNamed(fromDir, from, to, 0);
    static const auto real = next<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    return real(fromDir, from, toDir, to, flags);
}

extern "C" int linkat(int fromDir, const char *from, int toDir, const char *to, int flags)
{
    // With AT_EMPTY_PATH an empty source name means the descriptor itself, and fstatat needs the
    // same bit or it fails and the file goes unrecorded. The other linkat flags are held back
    // because fstatat does not accept AT_SYMLINK_FOLLOW. A source given as a link under /proc is
    // followed by fstatat without a flag.
    noteNamed(fromDir, from, to, (flags & AT_EMPTY_PATH ? AT_EMPTY_PATH : 0));
    static const auto real = next<int (*)(int, const char *, int, const char *, int)>("linkat");
    return real(fromDir, from, toDir, to, flags);
}

class TestCredentials : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The secrets are state of the whole process, and the expected values below hold only for
    // these. A case that sets others must put these back.
    void initTestCase() { SetSecrets(TestSecrets()); }

    void md5()
    {
        QCOMPARE(DigestToHex(Md5Digest("abc")), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
        QCOMPARE(DigestToHex(Md5Digest("")), QByteArray("d41d8cd98f00b204e9800998ecf8427e"));
    }

    void encodeCredential_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        // The encrypted id comes before ==== and the encrypted text before ++++, both in hex. One
        // block of 8 bytes makes 16 digits, so the five bytes of scott fill 16, and an empty part
        // leaves no digits at all.
        QTest::newRow("empty id") << QByteArray("") << QByteArray("scott") << QByteArray("====F2A06CA2C4FEE87A++++");
        QTest::newRow("8-byte id") << QByteArray("23456789") << QByteArray("pw")
                                   << QByteArray("3A70F12E1642B761====CA5358092BE6226F++++");
        QTest::newRow("id and account") << QByteArray("1001") << QByteArray("yk_main")
                                        << QByteArray("9D13A9B2C9A11699====F05C2A87DBCA1DAE++++");
        QTest::newRow("blanks trimmed") << QByteArray(" 1001 ") << QByteArray(" yk_main ")
                                        << QByteArray("9D13A9B2C9A11699====F05C2A87DBCA1DAE++++");
        QTest::newRow("empty text") << QByteArray("") << QByteArray("") << QByteArray("====++++");
        // Nine bytes are one more than an id may have: the result is empty and nothing is thrown.
        QTest::newRow("id too long") << QByteArray("123456789") << QByteArray("x") << QByteArray();
    }
    void encodeCredential()
    {
        QFETCH(QByteArray, id);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(EncodeCredential(id, text), expected);
    }

    // The text lengths lie around the 8-byte block: 8 fills one block, 9 needs a second, 16 and 24
    // end exactly on a boundary. The GBK row has bytes above 127, which must come back unchanged.
    void decodeGivesBackTrimmedTexts_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("short") << QByteArray("7") << QByteArray("a");
        QTest::newRow("8") << QByteArray("12345678") << QByteArray("abcdefgh");
        QTest::newRow("9") << QByteArray("") << QByteArray("abcdefghi");
        QTest::newRow("16") << QByteArray("0") << QByteArray("abcdefghijklmnop");
        QTest::newRow("24") << QByteArray("99") << QByteArray("abcdefghijklmnopqrstuvwx");
        QTest::newRow("gbk") << QByteArray("1") << QByteArray("\xd2\xa9\xbf\xe2"); // 药库 in GBK
    }
    void decodeGivesBackTrimmedTexts()
    {
        QFETCH(QByteArray, id);
        QFETCH(QByteArray, text);
        QByteArray i, t;
        DecodeCredential(EncodeCredential(id, text), i, t);
        QCOMPARE(i, id);
        QCOMPARE(t, text);
    }

    void hashPassword_data()
    {
        QTest::addColumn<qint64>("employee");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("expected");
        // 123456789 is hashed with the id 23456789.
        QTest::newRow("employee modulo 10^8")
            << qint64(123456789) << QByteArray("pw") << QByteArray("6933ED62A24EA60FA54E851513A1A2C9");
        // 123456789 modulo 100000000 is 23456789, so this row and the one above share one expected
        // hash.
        QTest::newRow("same as 23456789")
            << qint64(23456789) << QByteArray("pw") << QByteArray("6933ED62A24EA60FA54E851513A1A2C9");
        // 25 bytes: only the first 24 count.
        QTest::newRow("25-byte password")
            << qint64(7) << QByteArray("abcdefghijklmnopqrstuvwxy") << QByteArray("E2C56380156EAFE3DA8FFFF4409B94AF");
        QTest::newRow("24-byte password")
            << qint64(7) << QByteArray("abcdefghijklmnopqrstuvwx") << QByteArray("E2C56380156EAFE3DA8FFFF4409B94AF");
    }
    void hashPassword()
    {
        QFETCH(qint64, employee);
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, expected);
        const QByteArray h = HashPassword(employee, password);
        QCOMPARE(h, expected);
        QCOMPARE(h.size(), 32);
    }

    void damagedHexRaises()
    {
        QByteArray i, t;
        // Only the id part is damaged here; the text part is the valid one of the "empty id" row.
        QVERIFY_THROWS_EXCEPTION(CredentialError, DecodeCredential("ZZ====F2A06CA2C4FEE87A++++", i, t));
        try {
            // The first digit is valid and the second is not, so both have to be checked.
            HexByteValue("1G");
            QFAIL("no exception");
        } catch (const CredentialError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Error: not a Hex String"));
        }
    }

    void desRefusesTrailingZero()
    {
        try {
            // The explicit length 3 keeps the zero byte in the array; without it the array would
            // end after "ab".
            DesEncryptText(QByteArray("ab\0", 3), "key");
            QFAIL("no exception");
        } catch (const CredentialError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Error: the last char is NULL char."));
        }
        // An empty text has no last character to refuse and gives an empty result.
        QVERIFY(DesEncryptText(QByteArray(), "key").isEmpty());
    }

    void desHexIgnoresOddDigitAndPartialBlock()
    {
        const QByteArray hex = DesEncryptToHex("abc", "key");
        QCOMPARE(hex.size(), 16);
        // The 17th digit has no partner to make a byte and is dropped.
        QCOMPARE(DesDecryptFromHex(hex + "A", "key"), QByteArray("abc"));
        // Twenty digits are 10 bytes: the first 8 are decrypted, and the last 2 do not fill a
        // block and are ignored. Upper-case digits are read as well.
        QCOMPARE(DesDecryptFromHex(hex.toUpper() + "0102", "key"), QByteArray("abc"));
    }

    void oldForm_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("plain");
        QTest::newRow("group of 4") << QByteArray("qhbc") << QByteArray("abc");
        QTest::newRow("5 + 5 + 1") << QByteArray("2xlb8flMZrY") << QByteArray("secret12");
        QTest::newRow("sentinel is empty") << QByteArray("thXoJcFJb6biQe") << QByteArray();
    }
    void oldForm()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, plain);
        // Both directions are checked, so the empty password must also encode to its 14-character
        // sentinel.
        QCOMPARE(DecodeOldPassword(stored), plain);
        QCOMPARE(EncodeOldPassword(plain), stored);
    }

    void oldFormOfEmptyIsFourteenCharacters()
    {
        QCOMPARE(OldFormOfEmptyPassword(), QByteArray("thXoJcFJb6biQe"));
        QCOMPARE(OldFormOfEmptyPassword().size(), 14);
    }

    void base64OutsideAlphabetCountsAsSlash()
    {
        QCOMPARE(Base64DecodeText("//8"), Base64DecodeText("!!8"));
        // Input comes without = padding: three characters carry 18 bits, enough for two bytes, and
        // two characters carry 12 bits, enough for one.
        QCOMPARE(Base64DecodeText("YWI"), QByteArray("ab"));
        QCOMPARE(Base64DecodeText("YQ"), QByteArray("a"));
    }

    void secretsFileRoundTripAndDamage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Credential.INI"));
        SaveCredentialSecrets(path, TestSecrets());
        const CredentialSecrets s = LoadCredentialSecrets(path);
        QCOMPARE(s.CredentialKey, TestSecrets().CredentialKey);
        QCOMPARE(s.Shuffle5, TestSecrets().Shuffle5);
        QCOMPARE(s.FallbackPassword, QStringLiteral("brelk"));
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        // A missing file is an error; no empty or default secrets are returned in its place.
        QVERIFY_THROWS_EXCEPTION(CredentialError, LoadCredentialSecrets(dir.filePath(QStringLiteral("missing.INI"))));
    }

    void secretsFileIsPrivateFromItsFirstByte()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Credential.INI"));
        // Earlier cases save files too, and their entries would otherwise still be in the list.
        g_named.clear();
        SaveCredentialSecrets(path, TestSecrets());
        QList<QByteArray> names;
        for (const auto &[name, mode] : std::as_const(g_named)) {
            names << name;
            // 077 covers all rights of group and others: 0600 gives 0 and passes, 0640 gives 040
            // and fails. Files named on the way to the final one are checked too.
            QVERIFY2((mode & 077) == 0, name.constData());
        }
        // Without this the loop would pass on an empty list, for example if the file were put in
        // place by a call that is not wrapped. The names were recorded as the bytes given to the
        // system, hence encodeName.
        QVERIFY(names.contains(QFile::encodeName(path)));
    }

    void secretsFileOthersCanReadIsRefused_data()
    {
        QTest::addColumn<int>("mode");
        // Each row adds a single read bit to 0600, so the group's and the others' bits are tested
        // apart.
        QTest::newRow("group") << 0640;
        QTest::newRow("others") << 0604;
    }
    void secretsFileOthersCanReadIsRefused()
    {
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Credential.INI"));
        SaveCredentialSecrets(path, TestSecrets());
        // The mode is widened after saving, because a saved file starts out private.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        try {
            LoadCredentialSecrets(path);
            QFAIL("a secrets file others can read was used");
        } catch (const std::runtime_error &e) {
            // The message has to name the file, so that whoever reads it knows which one to
            // correct.
            QVERIFY2(QString::fromUtf8(e.what()).contains(path), e.what());
        }
    }

    void storedSecretNeedsTheInstallationsKey()
    {
        // What anyone could compute: the key of a credential whose id is empty.
        const QByteArray emptyIdKey = DigestToHex(Md5Digest(QByteArray())).toUpper().left(8);
        const QString stored = EncodeStoredSecretText(QStringLiteral("S3cret pw"));
        const QString again = EncodeStoredSecretText(QStringLiteral("S3cret pw"));
        // The same text encoded twice must differ, so equal secrets cannot be recognised by their
        // stored form.
        QVERIFY(stored != again);
        QString id, text;
        DecodeCredentialText(stored, id, text);
        QCOMPARE(text, QStringLiteral("S3cret pw"));
        const QByteArray textHex =
            stored.section(QStringLiteral("===="), 1).section(QStringLiteral("++++"), 0, 0).toLatin1();
        // The first 16 digits are the first block, which holds the first 8 of the 9 characters of
        // "S3cret pw". The key of an empty id must not open it.
        QVERIFY(DesDecryptFromHex(textHex.left(16), emptyIdKey) != QByteArray("S3cret p"));
        // Without the installation's credential key the id, and with it the text's key, stays unknown.
        CredentialSecrets other = TestSecrets();
        other.CredentialKey = "Zz9#Zz9#Zz9#Zz";
        SetSecrets(other);
        DecodeCredentialText(stored, id, text);
        // The test secrets are restored before the check, since a failing QVERIFY leaves the
        // function at once and later code would run with the other key.
        SetSecrets(TestSecrets());
        QVERIFY(text != QStringLiteral("S3cret pw"));
    }
};

QTEST_GUILESS_MAIN(TestCredentials)
#include "tst_credentials.moc"
