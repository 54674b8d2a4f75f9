// Administration tool: writes the credential settings, FirstLogin.INI and the
// encoded values the database keeps (the program itself never writes them).
// Secret inputs are read from standard input, one per line, never from arguments.
#include "foundation/credentials.h"
#include "platform/gbk.h"
#include "platform/inifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <iostream>

namespace {

// What the tool refuses to do, with the reason it gives.
class Refusal : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The credential string holds at most 24 bytes of text; a longer one would be cut without a word.
constexpr qsizetype CredentialTextBytes = 24;
constexpr qsizetype NoLimit = -1;

enum class Blank { Allowed, Refused };

// One line of standard input, as the program will see it: GBK, trimmed.
QString readText(const char *what, Blank blank, qsizetype maxBytes)
{
    // One stream for the whole run: a second stream would find stdin already buffered away.
    static QTextStream in(stdin);
    QString line;
    if (!in.readLineInto(&line))
        throw Refusal(std::string("no ") + what + " on standard input");
    line = line.trimmed();
    if (blank == Blank::Refused && line.isEmpty())
        throw Refusal(std::string("the ") + what + " is empty");
    if (gbk::decode(gbk::encode(line)) != line)
        throw Refusal(std::string("the ") + what + " holds characters that GBK cannot write");
    if (maxBytes != NoLimit && gbk::byteLength(line) > maxBytes)
        throw Refusal(std::string("the ") + what + " is longer than " + std::to_string(maxBytes) + " bytes");
    return line;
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

void initSecrets(const QString &path)
{
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        // Chosen once and never replaced, or every stored secret would be lost; but a
        // file the program cannot use is no set of secrets.
        LoadCredentialSecrets(path);
        return;
    }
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
    SaveCredentialSecrets(path, s);
}

void firstLogin(const QString &dir)
{
    if (!QFileInfo(dir).isDir())
        throw Refusal("no folder " + dir.toStdString());
    Secrets();
    const QString user = readText("user name", Blank::Refused, CredentialTextBytes);
    const QString pass = readText("password", Blank::Refused, CredentialTextBytes);
    TIniFile ini(QDir(dir).filePath(QStringLiteral("FirstLogin.INI")), TIniFile::Access::OwnerOnly);
    ini.WriteString(QStringLiteral("MAIN"), QStringLiteral("FirstName"), EncodeStoredSecretText(user));
    ini.WriteString(QStringLiteral("MAIN"), QStringLiteral("FirstPass"), EncodeStoredSecretText(pass));
    ini.UpdateFile();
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
            initSecrets(args[1]);
            return 0;
        }
        if (cmd == QLatin1String("first-login") && args.size() == 2) {
            firstLogin(args[1]);
            return 0;
        }
        if (cmd == QLatin1String("encode") && args.size() == 1) {
            Secrets();
            std::cout << EncodeStoredSecretText(readText("text", Blank::Refused, CredentialTextBytes)).toStdString()
                      << "\n";
            return 0;
        }
        if (cmd == QLatin1String("hash") && args.size() == 2) {
            bool ok = false;
            const qint64 no = args[1].toLongLong(&ok);
            if (!ok)
                return usage();
            Secrets();
            std::cout << HashPasswordText(no, readText("password", Blank::Allowed, CredentialTextBytes)).toStdString()
                      << "\n";
            return 0;
        }
        if (cmd == QLatin1String("old-form") && args.size() == 1) {
            Secrets();
            const QString text = readText("text", Blank::Allowed, NoLimit);
            std::cout << EncodeOldPassword(gbk::encode(text)).toStdString() << "\n";
            return 0;
        }
    } catch (const std::exception &e) {
        std::cerr << "ykadmin: " << e.what() << "\n";
        return 1;
    }
    return usage();
}
