// INI files in GBK, the single instance and the temporary-file sweep.
#include "platform/filesweep.h"
#include "platform/gbk.h"
#include "platform/inifile.h"
#include "platform/singleinstance.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestPlatform : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void iniReadsGbkAndIgnoresCase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Login.INI"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(gbk::encode(QStringLiteral("[MAIN]\r\nSERVERNAME=药库@host:5432\r\n; comment\r\n[other]\r\nxzdlbm=药房\r\nYB96=x1\r\n")));
        f.close();
        const TIniFile ini(path);
        QCOMPARE(ini.ReadString(QStringLiteral("main"), QStringLiteral("servername"), QString()), QStringLiteral("药库@host:5432"));
        QCOMPARE(ini.ReadString(QStringLiteral("OTHER"), QStringLiteral("XZDLBM"), QString()), QStringLiteral("药房"));
        QCOMPARE(ini.ReadString(QStringLiteral("OTHER"), QStringLiteral("missing"), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(ini.ReadInteger(QStringLiteral("OTHER"), QStringLiteral("missing"), 3), 3);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ini.ReadInteger(QStringLiteral("OTHER"), QStringLiteral("YB96"), 0));
        QCOMPARE(TIniFile(dir.filePath(QStringLiteral("none.ini"))).ReadString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("x")), QStringLiteral("x"));
    }

    void iniWritesGbk()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.ini"));
        TIniFile ini(path);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("药库"));
        ini.UpdateFile();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains(QByteArray("K=\xd2\xa9\xbf\xe2")));
        QCOMPARE(TIniFile(path).ReadString(QStringLiteral("s"), QStringLiteral("k"), QString()), QStringLiteral("药库"));
    }

    void gbkLengths()
    {
        QCOMPARE(gbk::byteLength(QStringLiteral("药a")), 3);
        QCOMPARE(gbk::leftBytes(QStringLiteral("药库abc"), 3), QStringLiteral("药"));
    }

    void secondInstanceIsRefused()
    {
        QTemporaryDir dir;
        SingleInstance first(QStringLiteral("药库管理系统"), dir.path());
        QVERIFY(first.tryAcquire());
        SingleInstance second(QStringLiteral("药库管理系统"), dir.path());
        QVERIFY(!second.tryAcquire());
        QVERIFY(second.alreadyExisted());
        first.release();
        SingleInstance third(QStringLiteral("药库管理系统"), dir.path());
        QVERIFY(third.tryAcquire());
    }

    void sweepDeletesMatchingFilesOnly()
    {
        QTemporaryDir dir;
        for (const char *n : {"a.db", "B.DB", "c.mb", "keep.txt", "x.dbf"}) {
            QFile f(dir.filePath(QString::fromLatin1(n)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(DeleteFilesByType(dir.path(), QStringLiteral("*.DB;*.MB")));
        QStringList left = QDir(dir.path()).entryList(QDir::Files);
        left.sort();
        QCOMPARE(left, QStringList({QStringLiteral("keep.txt"), QStringLiteral("x.dbf")}));
        QVERIFY(!DeleteFilesByType(dir.filePath(QStringLiteral("none")), QStringLiteral("*.db")));
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
