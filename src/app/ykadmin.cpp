// Administration tool: writes the credential settings, FirstLogin.INI and the
// encoded values the database keeps (the program itself never writes them).
// Secret inputs are read from standard input, one per line, never from arguments.
#include "foundation/credentials.h"
#include "platform/inifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <iostream>

namespace {

QString readLine()
{
    // One stream for the whole run: a second stream would find stdin already buffered away.
    static QTextStream in(stdin);
    return in.readLine();
}

QList<int> randomPermutation(int n)
{
    QList<int> p;
    for (int i = 0; i < n; ++i)
        p << i;
    auto *rng = QRandomGenerator::system();
    for (int i = n - 1; i > 0; --i)
        std::swap(p[i], p[static_cast<int>(rng->bounded(i + 1))]);
    return p;
}

QByteArray randomText(int n, const char *alphabet)
{
    const int len = static_cast<int>(strlen(alphabet));
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out.append(alphabet[QRandomGenerator::system()->bounded(len)]);
    return out;
}

int usage()
{
    std::cerr << "usage: ykadmin init-secrets FILE\n"
                 "       ykadmin first-login DIR          (reads user and password from stdin)\n"
                 "       ykadmin encode                   (reads a text from stdin, prints its credential string)\n"
                 "       ykadmin hash EMPLOYEE_NO         (reads a password from stdin, prints its hash)\n"
                 "       ykadmin old-form                 (reads a text from stdin, prints its old form)\n"
                 "The credential settings come from YK_CREDENTIAL_FILE.\n";
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    try {
        const QString cmd = args[0];
        if (cmd == QLatin1String("init-secrets") && args.size() == 2) {
            if (QFile::exists(args[1]))
                return 0; // chosen once; never replaced, or every stored secret would be lost
            CredentialSecrets s;
            const char *printable = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789#$%&*+-";
            s.CredentialKey = randomText(14, printable);
            s.ScramblerKey = randomText(8, printable);
            QList<int> order = randomPermutation(8);
            order.removeLast();
            s.ScramblerOrder = order;
            s.Shuffle5 = randomPermutation(5);
            s.Shuffle4 = randomPermutation(4);
            s.Shuffle3 = randomPermutation(3);
            s.Sentinel = randomText(10, "0123456789");
            s.FallbackUser = QStringLiteral("scott");
            s.FallbackPassword = QStringLiteral("brelk");
            SaveCredentialSecrets(args[1], s);
            return 0;
        }
        if (cmd == QLatin1String("first-login") && args.size() == 2) {
            const QString user = readLine();
            const QString pass = readLine();
            TIniFile ini(QDir(args[1]).filePath(QStringLiteral("FirstLogin.INI")));
            ini.WriteString(QStringLiteral("MAIN"), QStringLiteral("FirstName"), EncodeCredentialText(QString(), user));
            ini.WriteString(QStringLiteral("MAIN"), QStringLiteral("FirstPass"), EncodeCredentialText(QString(), pass));
            ini.UpdateFile();
            QFile::setPermissions(ini.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            return 0;
        }
        if (cmd == QLatin1String("encode") && args.size() == 1) {
            std::cout << EncodeCredentialText(QString(), readLine()).toStdString() << "\n";
            return 0;
        }
        if (cmd == QLatin1String("hash") && args.size() == 2) {
            bool ok = false;
            const qint64 no = args[1].toLongLong(&ok);
            if (!ok)
                return usage();
            std::cout << HashPasswordText(no, readLine()).toStdString() << "\n";
            return 0;
        }
        if (cmd == QLatin1String("old-form") && args.size() == 1) {
            std::cout << EncodeOldPassword(readLine().toLocal8Bit()).toStdString() << "\n";
            return 0;
        }
    } catch (const std::exception &e) {
        std::cerr << "ykadmin: " << e.what() << "\n";
        return 1;
    }
    return usage();
}
