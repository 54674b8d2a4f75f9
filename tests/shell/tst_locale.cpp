// On a machine set to English (LANG=en_US.UTF-8, LC_ALL=C) Qt's own widgets speak
// Chinese: the file dialog a save opens names its columns, a folder's type and the
// dates in Chinese, as the program's own screens do.
#include "foundation/filedialogs.h"
#include "shell/startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <sys/time.h>

namespace {

bool hasLatinLetter(const QString &text)
{
    for (const QChar c : text)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            return true;
    return false;
}

// A folder's modification time (QFile sets a file's only).
bool setModified(const QString &path, const QDateTime &moment)
{
    const timeval times[2] = {{time_t(moment.toSecsSinceEpoch()), 0}, {time_t(moment.toSecsSinceEpoch()), 0}};
    return utimes(QFile::encodeName(path).constData(), times) == 0;
}

} // namespace

class TestLocale : public QObject
{
    Q_OBJECT

public:
    // Runs before the application object exists, as the program's start does.
    static void initMain()
    {
        qputenv("LANG", "en_US.UTF-8");
        qputenv("LC_ALL", "C");
        qputenv("LANGUAGE", "en_US:en");
        UseChineseSystemLocale();
    }

private Q_SLOTS:
    void initTestCase()
    {
        UseChineseLocale();
        QVERIFY2(LoadQtTranslations(), "qtbase_zh_CN.qm of qt6-translations-l10n is not installed");
    }

    void machinesLocaleSeenAsChinese()
    {
        const QLocale system = QLocale::system();
        QCOMPARE(system.language(), QLocale::Chinese);
        QCOMPARE(system.territory(), QLocale::China);
        QCOMPARE(system.toString(QDateTime(QDate(2026, 12, 15), QTime(22, 10)), QLocale::ShortFormat),
                 QStringLiteral("2026/12/15 22:10"));
        QCOMPARE(system.uiLanguages().value(0), QStringLiteral("zh-CN"));
        // The C library and the programs started from here keep the machine's settings.
        QCOMPARE(qgetenv("LC_ALL"), QByteArray("C"));
        QCOMPARE(qgetenv("LANGUAGE"), QByteArray("en_US:en"));
    }

    // 导出 → 保存文件: the widget dialog the save opens, in its detail view.
    void saveDialogSpeaksChinese()
    {
        // Fixed moments, whatever the hour of the run; an hour of one digit shows with its zero.
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("报表")));
        QVERIFY(setModified(dir.filePath(QStringLiteral("报表")), QDateTime(QDate(2026, 12, 16), QTime(0, 7))));
        QFile file(dir.filePath(QStringLiteral("库存.xls")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.setFileTime(QDateTime(QDate(2027, 3, 5), QTime(21, 41)), QFileDevice::FileModificationTime));
        file.close();

        QStringList header, folder, file0, shown;
        bool answered = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialog->setViewMode(QFileDialog::Detail);
            auto *model = dialog->findChild<QFileSystemModel *>();
            auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            if (!model || !view || model->rowCount(view->rootIndex()) < 2)
                return; // the folder is still being read
            poll.stop();
            for (int c = 0; c < model->columnCount(); ++c)
                header << model->headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
                QStringList row;
                for (int c = 0; c < model->columnCount(); ++c)
                    row << model->index(r, c, view->rootIndex()).data().toString();
                (row.first() == QStringLiteral("报表") ? folder : file0) = row;
            }
            for (const QLabel *l : dialog->findChildren<QLabel *>())
                if (l->isVisible())
                    shown << l->text();
            for (const QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
                if (b->isVisible())
                    shown << b->text() << b->toolTip();
            answered = true;
            dialog->reject();
        });
        poll.start(20);
        const QString chosen = FileDialogs().getSaveFileName(nullptr, QStringLiteral("保存文件"), dir.path(),
                                                             QStringLiteral("Excel文件(*.xls)"));
        QVERIFY(answered);
        QVERIFY(chosen.isEmpty());

        QCOMPARE(header, (QStringList{"名称", "体积", "类型", "修改日期"}));
        QCOMPARE(folder.value(2), QStringLiteral("文件夹"));
        QCOMPARE(folder.value(3), QStringLiteral("2026/12/16 00:07"));
        QCOMPARE(file0.value(1), QStringLiteral("0 字节"));
        QCOMPARE(file0.value(3), QStringLiteral("2027/3/5 21:41"));
        for (const QString &text : shown)
            QVERIFY2(!hasLatinLetter(text.section(QLatin1Char('('), 0, 0)), qPrintable(text));
    }
};

QTEST_MAIN(TestLocale)
#include "tst_locale.moc"
