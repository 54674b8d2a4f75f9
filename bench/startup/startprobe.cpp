// The program's own start, measured: the same libraries and the same start-up routine
// as the program, with a modal runner that signs in as the first user once the login
// form has been painted. Prints, on stdout:
//   start <wall ms> <cpu ms> <objects>     main() entered (the libraries loaded and relocated)
//   login <wall ms> <cpu ms> <objects>     the login form painted
//   settled <wall ms> <cpu ms> <objects>   the work the painted form queued done
//   password <wall ms> <cpu ms>            the password confirmed
//   main <wall ms> <cpu ms> <objects>      the main window painted
// Messages the start-up shows go to stderr. Arguments: program folder, user, password.
#include "foundation/modal.h"
#include "foundation/prompter.h"
#include "foundation/session.h"
#include "shell/application.h"
#include "shell/frmlogin.h"
#include "shell/frmmain.h"
#include "shell/startup.h"
#include "startstamp.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <cstdio>

namespace {

class QuietPrompter : public IPrompter
{
public:
    void message(const QString &caption, const QString &text, int) override { shown(caption, text); }
    bool askYesNo(const QString &caption, const QString &text, bool) override
    {
        shown(caption, text);
        return false;
    }
    void errorDetail(const QString &caption, const QString &summary, const QString &, bool) override
    {
        shown(caption, summary);
    }
    void timedMessage(const QString &text, const QString &, int) override { shown(QString(), text); }
    bool waitWhile(const QString &caption, const QString &text, const QString &, const std::function<bool()> &) override
    {
        shown(caption, text);
        return false;
    }

private:
    static void shown(const QString &caption, const QString &text)
    {
        std::fprintf(stderr, "shown: %s %s\n", qPrintable(caption), qPrintable(text));
    }
};

// Reports the first paint of the login form and of the main window.
class FirstPaint : public QObject
{
public:
    QWidget *login = nullptr;
    bool loginPainted = false;
    bool mainPainted = false;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Paint || !o->isWidgetType())
            return false;
        QWidget *window = static_cast<QWidget *>(o)->window();
        if (!loginPainted && login && window == login) {
            loginPainted = true;
            stamp("login");
        } else if (!mainPainted && frmMain && window == frmMain) {
            mainPainted = true;
            stamp("main");
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        }
        return false;
    }

public:
    static void stamp(const char *what)
    {
        std::printf("%s %.3f %.3f %d\n", what, startstamp::wallMs(), startstamp::cpuMs(), startstamp::loadedObjects());
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char **argv)
{
    FirstPaint::stamp("start");
    TApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s FOLDER USER PASSWORD\n", argv[0]);
        return 2;
    }
    SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    const QString user = QString::fromLocal8Bit(argv[2]);
    const QString password = QString::fromLocal8Bit(argv[3]);
    QuietPrompter prompter;
    SetPrompter(&prompter);
    FirstPaint watch;
    app.installEventFilter(&watch);
    InitGlobals();
    SetModalRunner([&](QDialog *d) {
        auto *form = qobject_cast<TfrmLogin *>(d);
        if (!form) {
            std::fprintf(stderr, "dialog: %s\n", qPrintable(d->objectName()));
            return int(QDialog::Rejected);
        }
        watch.login = form;
        form->show();
        QElapsedTimer waited;
        waited.start();
        while (!watch.loginPainted && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // What the form starts once it is painted (the database driver) runs before a
        // person could type; it is counted in "settled", not in the password's time.
        QCoreApplication::processEvents();
        FirstPaint::stamp("settled");
        form->edtUser->setText(user);
        form->edtPasswd->setText(password);
        FirstPaint::stamp("password");
        form->edtPasswdExit();
        form->BtnOKClick();
        return form->result();
    });
    const int rc = StartApplication();
    delete frmMain;
    frmMain = nullptr;
    return rc;
}
