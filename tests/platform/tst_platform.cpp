// INI files in GBK, the single instance and the temporary-file sweep.
#include "platform/filesweep.h"
#include "platform/gbk.h"
#include "platform/inifile.h"
#include "platform/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

// Each test builds its own files in a fresh QTemporaryDir and checks the platform helpers only by
// what they return, throw or leave on disk. INI tests write raw bytes first, let TIniFile open the
// path itself, and then compare looked-up values or the rewritten bytes. Slots ending in _data
// supply the rows that the slot of the same name fetches, so column names and types must agree in
// both. The remaining tests cover byte lengths in GBK, the lock between instances, and the
// deletion of files by mask.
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
        // Written as GBK bytes, so the Chinese values only compare equal below if the reader
        // detects the encoding and decodes them.
        f.write(gbk::encode(QStringLiteral(
            "[MAIN]\r\nSERVERNAME=药库@host:5432\r\n; comment\r\n[other]\r\nxzdlbm=药房\r\nYB96=x1\r\n")));
        // Closing flushes the text to disk before TIniFile opens the same path on its own.
        f.close();
        const TIniFile ini(path);
        QCOMPARE(ini.ReadString(QStringLiteral("main"), QStringLiteral("servername"), QString()),
                 QStringLiteral("药库@host:5432"));
        QCOMPARE(ini.ReadString(QStringLiteral("OTHER"), QStringLiteral("XZDLBM"), QString()), QStringLiteral("药房"));
        QCOMPARE(ini.ReadString(QStringLiteral("OTHER"), QStringLiteral("missing"), QStringLiteral("d")),
                 QStringLiteral("d"));
        QCOMPARE(ini.ReadInteger(QStringLiteral("OTHER"), QStringLiteral("missing"), 3), 3);
        // YB96 exists but holds x1, so the read throws instead of falling back to the default 0;
        // only a missing key gives the default, as the 3 above shows.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 ini.ReadInteger(QStringLiteral("OTHER"), QStringLiteral("YB96"), 0));
        // A file that does not exist is no error: the constructor succeeds and every lookup here
        // falls to its default.
        QCOMPARE(TIniFile(dir.filePath(QStringLiteral("none.ini")))
                     .ReadString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("x")),
                 QStringLiteral("x"));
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
        // The file did not exist before, so there was no encoding to keep, and the two characters
        // come out in GBK as two bytes each.
        QVERIFY(f.readAll().contains(QByteArray("K=\xd2\xa9\xbf\xe2")));
        QCOMPARE(TIniFile(path).ReadString(QStringLiteral("s"), QStringLiteral("k"), QString()),
                 QStringLiteral("药库"));
    }

    // The encodings editors save a Login.INI in: each is read as written, and a value
    // written back leaves the rest of the file (comments, order, line ends, the
    // encoding and its mark) as it was.
    void iniKeepsTheEncodingItWasSavedIn_data()
    {
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<int>("encoding");
        // The enum is passed as int, and the test casts ini.encoding() the same way. Neither this
        // row nor the next has a mark, so the reader must tell GBK from UTF-8 by the content
        // alone.
        QTest::newRow("GBK") << QByteArray() << "GBK" << int(TIniFile::Encoding::Gbk);
        QTest::newRow("UTF-8") << QByteArray() << "UTF-8" << int(TIniFile::Encoding::Utf8);
        QTest::newRow("UTF-8 with its mark")
            << QByteArray("\xEF\xBB\xBF") << "UTF-8" << int(TIniFile::Encoding::Utf8WithMark);
        QTest::newRow("UTF-16 with its mark")
            << QByteArray("\xFF\xFE") << "UTF-16LE" << int(TIniFile::Encoding::Utf16LE);
    }
    void iniKeepsTheEncodingItWasSavedIn()
    {
        QFETCH(QByteArray, mark);
        QFETCH(QString, codec);
        QFETCH(int, encoding);
        const QString text = QStringLiteral("; 药库的登录设置\r\n[MAIN]\r\nSERVERNAME=药库@host:5432\r\n"
                                            "; 皮肤\r\nSKIN=蓝色\r\n\r\n[other]\r\nxzdlbm=药房\r\n");
        // Builds both the input and the expected output, so the two differ only in the text.
        // QStringEncoder writes no byte order mark by default, which is why the mark is put in
        // front by hand.
        const auto bytesOf = [&](const QString &t) {
            if (codec == QLatin1String("GBK"))
                return gbk::encode(t);
            QStringEncoder e(codec.toLatin1().constData());
            return mark + QByteArray(e.encode(t));
        };
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Login.INI"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytesOf(text));
        f.close();
        TIniFile ini(path);
        QCOMPARE(int(ini.encoding()), encoding);
        QCOMPARE(ini.ReadString(QStringLiteral("MAIN"), QStringLiteral("SERVERNAME"), QString()),
                 QStringLiteral("药库@host:5432"));
        QCOMPARE(ini.ReadString(QStringLiteral("OTHER"), QStringLiteral("XZDLBM"), QString()), QStringLiteral("药房"));
        // The section is asked for as main but stands as [MAIN] in the file: the value must change
        // in place, with no second section added.
        ini.WriteString(QStringLiteral("main"), QStringLiteral("SERVERNAME"), QStringLiteral("药房@other:5433"));
        // A new key joins the end of its section, after SKIN and before the blank line that
        // separates [other].
        ini.WriteString(QStringLiteral("MAIN"), QStringLiteral("LASTUSER"), QStringLiteral("赵仓管"));
        // A new section goes to the end of the file, set off by a blank line.
        ini.WriteString(QStringLiteral("新节"), QStringLiteral("K"), QStringLiteral("值"));
        ini.UpdateFile();
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray written = f.readAll();
        f.close();
        // Comparing whole files byte for byte also catches a lost comment, a changed line end or a
        // dropped mark, which reading the values back would miss.
        QCOMPARE(written, bytesOf(QStringLiteral("; 药库的登录设置\r\n[MAIN]\r\nSERVERNAME=药房@other:5433\r\n"
                                                 "; 皮肤\r\nSKIN=蓝色\r\nLASTUSER=赵仓管\r\n\r\n[other]\r\n"
                                                 "xzdlbm=药房\r\n\r\n[新节]\r\nK=值\r\n")));
    }

    void iniInNoKnownEncodingIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("named");
        // E8 starts a three-byte UTF-8 character, but only 8D follows before the line end. The
        // mark has already settled the encoding, so the error must name UTF-8 and not try GBK.
        QTest::newRow("a broken UTF-8 file with its mark")
            << QByteArray("\xEF\xBB\xBF[MAIN]\r\nSERVERNAME=\xE8\x8D\r\n") << "UTF-8(带BOM)";
        // 81 can open a two-byte GBK character, but 20 is no valid second byte, and 81 cannot
        // start a character in UTF-8 either.
        QTest::newRow("neither GBK nor UTF-8")
            << QByteArray("[MAIN]\r\nSERVERNAME=\x81\x20\xFF\r\n") << "既不是GBK也不是UTF-8";
    }
    void iniInNoKnownEncodingIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, named);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Login.INI"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        try {
            TIniFile ini(path);
            QFAIL("the file was read");
        } catch (const IniFileError &e) {
            const QString message = QString::fromStdString(e.what());
            // The message must give both the path and the reason, so that a user can tell which
            // file to repair.
            QVERIFY2(message.contains(path) && message.contains(named), qPrintable(message));
        }
    }

    // What is not a small regular file is refused at once: a pipe or a device would block start-up.
    void iniReadsOnlyRegularFilesOfModestSize_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("read");
        QTest::newRow("pipe") << "fifo" << false;
        QTest::newRow("link to a device") << "device" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("too large") << "large" << false;
        QTest::newRow("link to a file") << "link" << true;
    }
    void iniReadsOnlyRegularFilesOfModestSize()
    {
        QFETCH(QString, kind);
        QFETCH(bool, read);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Login.INI"));
        const QByteArray text = "[MAIN]\r\nSERVERNAME=yk@host:5432\r\n";
        // Nothing opens the other end of the pipe, so a reader that opened it before checking its
        // type would hang here.
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("device")) {
            // The link has to be followed to see that its target is a device; /dev/zero would
            // never reach an end.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Login.INI")));
        } else {
            // Only the link case writes to real.ini and points Login.INI at it; the large file is
            // written at the path itself.
            const QString target = kind == QLatin1String("link") ? dir.filePath(QStringLiteral("real.ini")) : path;
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
            // The padding is one long comment line after valid settings, so only the size, a
            // little over 2 MiB, can be the ground for refusal.
            if (kind == QLatin1String("large"))
                f.write(QByteArray(2 * 1024 * 1024, ';'));
            f.close();
            if (kind == QLatin1String("link"))
                QVERIFY(QFile::link(target, path));
        }
        if (read) {
            QCOMPARE(TIniFile(path).ReadString(QStringLiteral("MAIN"), QStringLiteral("SERVERNAME"), QString()),
                     QStringLiteral("yk@host:5432"));
        } else {
            try {
                TIniFile ini(path);
                QFAIL("the file was read");
            } catch (const std::runtime_error &e) {
                QVERIFY2(QString::fromUtf8(e.what()).contains(path), e.what());
            }
        }
    }

    void gbkLengths()
    {
        // The Chinese character takes two bytes and the letter one, 3 in all. Cutting 药库abc at 3
        // bytes would split the second character, so leftBytes stops after the first and returns 2
        // bytes.
        QCOMPARE(gbk::byteLength(QStringLiteral("药a")), 3);
        QCOMPARE(gbk::leftBytes(QStringLiteral("药库abc"), 3), QStringLiteral("药"));
    }

    void secondInstanceIsRefused()
    {
        QTemporaryDir dir;
        SingleInstance first(QStringLiteral("药库管理系统"), dir.path());
        QVERIFY(first.tryAcquire());
        // Same name and same folder as the first, which still holds the lock, so the clash shows
        // even within one process.
        SingleInstance second(QStringLiteral("药库管理系统"), dir.path());
        QVERIFY(!second.tryAcquire());
        QVERIFY(second.alreadyExisted());
        // The first object lives until the end of the test, so the lock must be given up
        // explicitly. The refused second one is still alive too, and must not stand in the way of
        // the third.
        first.release();
        SingleInstance third(QStringLiteral("药库管理系统"), dir.path());
        QVERIFY(third.tryAcquire());
    }

    void sweepDeletesMatchingFilesOnly()
    {
        QTemporaryDir dir;
        // The files stay empty, as only their names matter; each is closed when f goes out of
        // scope.
        for (const char *n : {"a.db", "B.DB", "c.mb", "keep.txt", "x.dbf"}) {
            QFile f(dir.filePath(QString::fromLatin1(n)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Masks are separated by semicolons and ignore case, so a.db and B.DB both go. They match
        // the whole name: x.dbf does not fit *.DB and stays.
        QVERIFY(DeleteFilesByType(dir.path(), QStringLiteral("*.DB;*.MB")));
        QStringList left = QDir(dir.path()).entryList(QDir::Files);
        left.sort();
        QCOMPARE(left, QStringList({QStringLiteral("keep.txt"), QStringLiteral("x.dbf")}));
        // A folder that does not exist gives false, not an exception.
        QVERIFY(!DeleteFilesByType(dir.filePath(QStringLiteral("none")), QStringLiteral("*.db")));
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
