// The administration tool writes what the program later decodes.
#include "foundation/credentials.h"
#include "platform/inifile.h"
#include "sourcetree.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Starts the real tool as a child process, feeds it text on standard input, and checks what it
// prints or writes with the credential functions linked into this test. Each test makes its own
// temporary folder and has init-secrets create Credential.INI there, except the refusal rows that
// plant a bad one. The child finds that file through its environment, while this process has to be
// given the same secrets through SetSecrets before it decodes anything. The refusal table covers
// the opposite case, where bad input or bad files must end in an error and no output.
class TestYkAdmin : public QObject
{
    Q_OBJECT

    struct Result {
        // Stays -1 when the tool fails to start, times out or crashes, so none of these can pass
        // for success (0) or for an orderly refusal (1).
        int exitCode = -1;
        QByteArray out, err;
    };

    Result runTool(const QStringList &args, const QByteArray &input, const QString &secrets)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Set only in the child's copy of the environment; the test process itself is not changed.
        env.insert(QStringLiteral("YK_CREDENTIAL_FILE"), secrets);
        p.setProcessEnvironment(env);
        p.start(adminToolFile(), args);
        p.write(input);
        // Signals end of input once the written bytes are sent. Rows with empty input rely on it,
        // since a tool reading standard input would otherwise wait until the timeout.
        p.closeWriteChannel();
        Result r;
        if (!p.waitForFinished(10000))
            return r;
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // Trimming drops the line ending, so callers can compare or decode the output directly.
        r.out = p.readAllStandardOutput().trimmed();
        r.err = p.readAllStandardError().trimmed();
        return r;
    }

    QByteArray run(const QStringList &args, const QByteArray &input, const QString &secrets)
    {
        const Result r = runTool(args, input, secrets);
        // QCOMPARE leaves its function with a bare return, which a function returning QByteArray
        // cannot contain, hence the lambda. A failure marks the test as failed but leaves only the
        // lambda, so run still returns whatever was printed.
        [&] { QCOMPARE(r.exitCode, 0); }();
        return r.out;
    }

private Q_SLOTS:
    void firstLoginAndEncodingsRoundTrip()
    {
        QTemporaryDir dir;
        const QString secrets = dir.filePath(QStringLiteral("Credential.INI"));
        run({QStringLiteral("init-secrets"), secrets}, {}, secrets);
        const CredentialSecrets s = LoadCredentialSecrets(secrets);
        QCOMPARE(s.FallbackUser, QStringLiteral("scott"));
        // The decode calls below take no key, so this process needs the secrets the tool reads
        // from the file.
        SetSecrets(s);
        // Secrets are chosen once: a second call keeps them.
        run({QStringLiteral("init-secrets"), secrets}, {}, secrets);
        QCOMPARE(LoadCredentialSecrets(secrets).CredentialKey, s.CredentialKey);

        // The user is the first input line and the password the second. The space in the password
        // shows that a line is taken whole.
        run({QStringLiteral("first-login"), dir.path()}, "yk_boot\nS3cret pw\n", secrets);
        const TIniFile first(dir.filePath(QStringLiteral("FirstLogin.INI")));
        QString id, user, pass;
        DecodeCredentialText(first.ReadString(QStringLiteral("MAIN"), QStringLiteral("FirstName"), QString()), id,
                             user);
        DecodeCredentialText(first.ReadString(QStringLiteral("MAIN"), QStringLiteral("FirstPass"), QString()), id,
                             pass);
        QCOMPARE(user, QStringLiteral("yk_boot"));
        QCOMPARE(pass, QStringLiteral("S3cret pw"));

        QCOMPARE(run({QStringLiteral("hash"), QStringLiteral("1001")}, "1234\n", secrets), HashPassword(1001, "1234"));
        QCOMPARE(DecodeOldPassword(run({QStringLiteral("old-form")}, "oldpw\n", secrets)), QByteArray("oldpw"));
        QString t;
        DecodeCredentialText(QString::fromLatin1(run({QStringLiteral("encode")}, "main-pass\n", secrets)), id, t);
        QCOMPARE(t, QStringLiteral("main-pass"));
    }

    // The program decodes old forms as GBK text.
    void oldFormIsGbk()
    {
        QTemporaryDir dir;
        const QString secrets = dir.filePath(QStringLiteral("Credential.INI"));
        run({QStringLiteral("init-secrets"), secrets}, {}, secrets);
        SetSecrets(LoadCredentialSecrets(secrets));
        // The input is UTF-8, where the two Chinese characters take six bytes; in GBK they take
        // four. Storing the input bytes unconverted would therefore not decode back to the same
        // text.
        const QByteArray stored = run({QStringLiteral("old-form")}, QStringLiteral("药库pw\n").toUtf8(), secrets);
        QCOMPARE(DecodeOldPasswordText(QString::fromLatin1(stored)), QStringLiteral("药库pw"));
    }

    // Without Credential.INI the bootstrap file gives nothing: its key is not the constant of an empty id.
    void bootstrapFileAloneGivesNoPassword()
    {
        QTemporaryDir dir;
        const QString secrets = dir.filePath(QStringLiteral("Credential.INI"));
        run({QStringLiteral("init-secrets"), secrets}, {}, secrets);
        run({QStringLiteral("first-login"), dir.path()}, "yk_boot\nS3cret\n", secrets);
        const TIniFile first(dir.filePath(QStringLiteral("FirstLogin.INI")));
        // DES takes an eight-byte key, here the first eight upper-case hex digits of the MD5 of an
        // empty id.
        const QByteArray emptyIdKey = DigestToHex(Md5Digest(QByteArray())).toUpper().left(8);
        for (const char *key : {"FirstName", "FirstPass"}) {
            const QByteArray stored =
                first.ReadString(QStringLiteral("MAIN"), QLatin1String(key), QString()).toLatin1();
            // Cuts out the part between the two markers: "A====B++++C" gives "B".
            const QByteArray textHex = QString::fromLatin1(stored)
                                           .section(QStringLiteral("===="), 1)
                                           .section(QStringLiteral("++++"), 0, 0)
                                           .toLatin1();
            // Sixteen hex digits are one eight-byte DES block, enough for the seven bytes of
            // yk_boot or the six of S3cret. The check also keeps an empty cut from passing the
            // comparison below for nothing.
            QCOMPARE(textHex.size(), 16);
            const QByteArray guess = DesDecryptFromHex(textHex, emptyIdKey);
            QVERIFY2(guess != "yk_boot" && guess != "S3cret", key);
        }
        QCOMPARE(QFile::permissions(dir.filePath(QStringLiteral("FirstLogin.INI"))) &
                     (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("secretsFile"); // valid, empty, damaged, folder
        QTest::addColumn<QStringList>("args");    // "DIR" stands for the test folder
        QTest::addColumn<QByteArray>("input");
        const QString secretsArg = QStringLiteral("SECRETS");
        QTest::newRow("empty secrets file") << "empty" << QStringList{"init-secrets", secretsArg} << QByteArray();
        QTest::newRow("damaged secrets file") << "damaged" << QStringList{"init-secrets", secretsArg} << QByteArray();
        QTest::newRow("secrets path is a folder")
            << "folder" << QStringList{"init-secrets", secretsArg} << QByteArray();
        QTest::newRow("encode with a damaged secrets file") << "damaged" << QStringList{"encode"} << QByteArray("pw\n");
        QTest::newRow("encode without input") << "valid" << QStringList{"encode"} << QByteArray();
        QTest::newRow("encode an empty line") << "valid" << QStringList{"encode"} << QByteArray("\n");
        // The letters a to y make 25 bytes, one over the limit.
        QTest::newRow("encode over 24 bytes")
            << "valid" << QStringList{"encode"} << QByteArray("abcdefghijklmnopqrstuvwxy\n");
        QTest::newRow("hash without input") << "valid" << QStringList{"hash", "1001"} << QByteArray();
        QTest::newRow("hash over 24 bytes")
            << "valid" << QStringList{"hash", "1001"} << QByteArray("abcdefghijklmnopqrstuvwxy\n");
        QTest::newRow("old form without input") << "valid" << QStringList{"old-form"} << QByteArray();
        QTest::newRow("first login without input") << "valid" << QStringList{"first-login", "DIR"} << QByteArray();
        QTest::newRow("first login without password")
            << "valid" << QStringList{"first-login", "DIR"} << QByteArray("yk_boot\n");
        QTest::newRow("first login with empty user")
            << "valid" << QStringList{"first-login", "DIR"} << QByteArray("\nS3cret\n");
        QTest::newRow("first login password over 24 bytes")
            << "valid" << QStringList{"first-login", "DIR"} << QByteArray("yk_boot\nabcdefghijklmnopqrstuvwxy\n");
        QTest::newRow("first login into a missing folder")
            << "valid" << QStringList{"first-login", "DIR/none"} << QByteArray("yk_boot\nS3cret\n");
    }
    void refusals()
    {
        QFETCH(QString, secretsFile);
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QTemporaryDir dir;
        const QString secrets = dir.filePath(QStringLiteral("Credential.INI"));
        if (secretsFile == QLatin1String("valid")) {
            run({QStringLiteral("init-secrets"), secrets}, {}, secrets);
        } else if (secretsFile == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Credential.INI")));
        } else {
            // Empty and damaged files share this branch; only the damaged one gets content.
            QFile f(secrets);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (secretsFile == QLatin1String("damaged"))
                f.write("[KEYS]\r\nCredentialKey=short\r\n");
            f.close();
            // With access limited to the owner, loose permissions cannot be what causes the
            // refusal.
            QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        // The folder exists only now, so the table holds placeholders. The match is
        // case-sensitive, which leaves a command such as init-secrets alone.
        for (QString &a : args) {
            a.replace(QLatin1String("SECRETS"), secrets);
            a.replace(QLatin1String("DIR"), dir.path());
        }
        // Calls runTool directly, because run would count the expected non-zero exit code as a
        // failure.
        const Result r = runTool(args, input, secrets);
        QVERIFY2(r.exitCode == 1, qPrintable(QStringLiteral("exit code %1").arg(r.exitCode)));
        QVERIFY(r.err.startsWith("ykadmin: "));
        QVERIFY(r.out.isEmpty());
        // A refused first login must not leave a bootstrap file behind, not even a partial one.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("FirstLogin.INI"))));
    }
};

// Provides a main with a core application and no GUI, so the test runs without a display.
QTEST_GUILESS_MAIN(TestYkAdmin)
#include "tst_ykadmin.moc"
