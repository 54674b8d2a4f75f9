// The administration tool writes what the program later decodes.
#include "foundation/credentials.h"
#include "platform/inifile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestYkAdmin : public QObject
{
    Q_OBJECT

    QByteArray run(const QStringList &args, const QByteArray &input, const QString &secrets)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("YK_CREDENTIAL_FILE"), secrets);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(YKADMIN_PATH), args);
        p.write(input);
        p.closeWriteChannel();
        [&] { QVERIFY(p.waitForFinished(10000)); }();
        [&] { QCOMPARE(p.exitCode(), 0); }();
        return p.readAllStandardOutput().trimmed();
    }

private Q_SLOTS:
    void firstLoginAndEncodingsRoundTrip()
    {
        QTemporaryDir dir;
        const QString secrets = dir.filePath(QStringLiteral("Credential.INI"));
        run({QStringLiteral("init-secrets"), secrets}, {}, secrets);
        const CredentialSecrets s = LoadCredentialSecrets(secrets);
        QCOMPARE(s.FallbackUser, QStringLiteral("scott"));
        SetSecrets(s);
        // Secrets are chosen once: a second call keeps them.
        run({QStringLiteral("init-secrets"), secrets}, {}, secrets);
        QCOMPARE(LoadCredentialSecrets(secrets).CredentialKey, s.CredentialKey);

        run({QStringLiteral("first-login"), dir.path()}, "yk_boot\nS3cret pw\n", secrets);
        const TIniFile first(dir.filePath(QStringLiteral("FirstLogin.INI")));
        QString id, user, pass;
        DecodeCredentialText(first.ReadString(QStringLiteral("MAIN"), QStringLiteral("FirstName"), QString()), id, user);
        DecodeCredentialText(first.ReadString(QStringLiteral("MAIN"), QStringLiteral("FirstPass"), QString()), id, pass);
        QCOMPARE(user, QStringLiteral("yk_boot"));
        QCOMPARE(pass, QStringLiteral("S3cret pw"));

        QCOMPARE(run({QStringLiteral("hash"), QStringLiteral("1001")}, "1234\n", secrets),
                 HashPassword(1001, "1234"));
        QCOMPARE(DecodeOldPassword(run({QStringLiteral("old-form")}, "oldpw\n", secrets)), QByteArray("oldpw"));
        QString t;
        DecodeCredentialText(QString::fromLatin1(run({QStringLiteral("encode")}, "main-pass\n", secrets)), id, t);
        QCOMPARE(t, QStringLiteral("main-pass"));
    }
};

QTEST_GUILESS_MAIN(TestYkAdmin)
#include "tst_ykadmin.moc"
