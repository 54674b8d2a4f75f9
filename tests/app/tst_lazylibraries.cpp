// The program binds the PostgreSQL client, the DES routine, the spreadsheet writer and
// readers and the DBF writer on first use, and draws its charts through a module: it does
// not name these libraries among those it needs at start, and each forwarder reaches its
// library's function with its arguments and result intact.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "sourcetree.h"
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <freexl.h>
#include <libpq-fe.h>
#include <openssl/des.h>
#include <shapefil.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <cstring>

// Each test calls a library through its ordinary C API, as the program's own code would, and
// compares the outcome with a value known beforehand. The start-up check instead runs readelf on
// the built program and searches its dynamic section. No state passes between the tests, so they
// can run alone or in any order; those that need a file make it in their own temporary directory.
class TestLazyLibraries : public QObject
{
    Q_OBJECT

private slots:
    void programNeedsNoneAtStart_data()
    {
        QTest::addColumn<QString>("library");
        // The names stop before the version number, so an entry such as libpq.so.5 matches as
        // well.
        for (const char *name : {"libpq.so", "libcrypto.so", "libxlsxwriter.so", "libzip.so", "libfreexl.so",
                                 "libshp.so", "libQt6Charts.so"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void programNeedsNoneAtStart()
    {
        QFETCH(QString, library);
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), programFile()});
        QVERIFY(readelf.waitForFinished(30000));
        const QString dynamic = QString::fromLocal8Bit(readelf.readAllStandardOutput());
        // Without this check, empty output from readelf would satisfy the negative check below.
        // Finding a library the program does link proves the section was read.
        QVERIFY2(dynamic.contains(QStringLiteral("libQt6Widgets.so")), qPrintable(dynamic));
        // readelf prints each needed library as [name], so the opening bracket ties the match to
        // the start of the name.
        QVERIFY2(!dynamic.contains(QLatin1Char('[') + library), qPrintable(dynamic));
    }

    void postgresClient()
    {
        QCOMPARE(QByteArray(PQresStatus(PGRES_TUPLES_OK)), QByteArray("PGRES_TUPLES_OK"));
        size_t length = 0;
        // The C literal is the text \x00ff41, the hex form of bytea, which decodes to the three
        // bytes 00 ff 41. The leading zero byte is why the length must come back through the
        // pointer and why the comparison gives its size explicitly.
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>("\\x00ff41"), &length);
        QVERIFY(bytes);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(bytes), int(length)), QByteArray("\x00\xff\x41", 3));
        // libpq allocated the buffer, so libpq has to release it.
        PQfreemem(bytes);
    }

    void desBlock()
    {
        // The textbook example: key 133457799BBCDFF1, plain 0123456789ABCDEF.
        const_DES_cblock key = {0x13, 0x34, 0x57, 0x79, 0x9b, 0xbc, 0xdf, 0xf1};
        const_DES_cblock plain = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
        DES_key_schedule schedule;
        // The unchecked variant skips the parity and weak-key tests and returns no status, so only
        // the cipher text below shows whether the schedule was built.
        DES_set_key_unchecked(&key, &schedule);
        DES_cblock out;
        DES_ecb_encrypt(&plain, &out, &schedule, DES_ENCRYPT);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(out), 8).toHex(), QByteArray("85e813540f0ab405"));
    }

    // A workbook written through the writer's forwarders and read back through libzip's.
    void workbookWrittenAndRead()
    {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("book.xlsx")));
        lxw_workbook *book = workbook_new(path.constData());
        QVERIFY(book);
        lxw_worksheet *sheet = workbook_add_worksheet(book, "表一");
        lxw_format *bold = workbook_add_format(book);
        format_set_bold(bold);
        format_set_num_format(bold, "0.00");
        QCOMPARE(worksheet_write_string(sheet, 0, 0, "阿莫西林", bold), LXW_NO_ERROR);
        // Rows and columns count from zero, so this is cell C2; a null format means default
        // formatting.
        QCOMPARE(worksheet_write_number(sheet, 1, 2, -12.5, nullptr), LXW_NO_ERROR);
        QCOMPARE(worksheet_set_column(sheet, 0, 2, 18.5, nullptr), LXW_NO_ERROR);
        QCOMPARE(worksheet_merge_range(sheet, 3, 0, 3, 2, "合计", bold), LXW_NO_ERROR);
        // Closing writes the file and frees the workbook with its sheet and formats, so none of
        // these pointers may be used afterwards.
        QCOMPARE(workbook_close(book), LXW_NO_ERROR);
        QVERIFY(std::strlen(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED)) > 0);

        int error = 0;
        zip_t *archive = zip_open(path.constData(), ZIP_RDONLY, &error);
        QVERIFY2(archive, qPrintable(QString::number(error)));
        // Cell strings are kept in this shared table and not in the sheet itself, so the text is
        // looked for here.
        QVERIFY(zip_name_locate(archive, "xl/sharedStrings.xml", 0) >= 0);
        zip_stat_t stat;
        QCOMPARE(zip_stat(archive, "xl/sharedStrings.xml", 0, &stat), 0);
        QVERIFY(stat.size > 0);
        zip_file_t *file = zip_fopen(archive, "xl/sharedStrings.xml", 0);
        QVERIFY(file);
        QByteArray text(int(stat.size), '\0');
        QCOMPARE(zip_fread(file, text.data(), stat.size), zip_int64_t(stat.size));
        QCOMPARE(zip_fclose(file), 0);
        // Discarding closes the archive without writing anything back.
        zip_discard(archive);
        QVERIFY(QString::fromUtf8(text).contains(QStringLiteral("阿莫西林")));
    }

    void xlsReaderRefusesOtherFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("not.xls"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("plain text, not a workbook");
        f.close();
        const void *handle = nullptr;
        const int rc = freexl_open(QFile::encodeName(path).constData(), &handle);
        QVERIFY(rc != FREEXL_OK);
        // The handle starts out null, so it is closed only if the refused open still left one.
        if (handle)
            freexl_close(handle);
    }

    void dbfWritten()
    {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("t.dbf")));
        DBFHandle dbf = DBFCreateEx(path.constData(), "LDID/77");
        QVERIFY(dbf);
        // The return value is the index of the new field: 0 here and 1 for the next, the numbers
        // the writes below use.
        QCOMPARE(DBFAddField(dbf, "YPMC", FTString, 20, 0), 0);
        QCOMPARE(DBFAddField(dbf, "SL", FTDouble, 14, 3), 1);
        QVERIFY(DBFWriteStringAttribute(dbf, 0, 0, "amoxicillin"));
        QVERIFY(DBFWriteDoubleAttribute(dbf, 0, 1, 4.167));
        // The file is read back only after the close, which completes it on disk.
        DBFClose(dbf);
        QFile f(QFile::decodeName(path));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        QVERIFY(data.contains("amoxicillin"));
        QVERIFY(data.contains("4.167"));
    }
};

QTEST_GUILESS_MAIN(TestLazyLibraries)
#include "tst_lazylibraries.moc"
