// The reference for the start to the login form: a bare Qt Widgets program showing a
// form of the same kind (two fields and two buttons). It prints, once the form has been
// painted, "form <wall ms> <cpu ms> <objects>" and ends.
#include "startstamp.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <cstring>

namespace {

class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget *form) : m_form(form) {}

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && !m_seen && o->isWidgetType() &&
            static_cast<QWidget *>(o)->window() == m_form) {
            m_seen = true;
            std::printf("form %.3f %.3f %d\n", startstamp::wallMs(), startstamp::cpuMs(), startstamp::loadedObjects());
            std::fflush(stdout);
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget *m_form;
    bool m_seen = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QDialog form;
    auto *layout = new QFormLayout(&form);
    layout->addRow(QStringLiteral("用户名"), new QLineEdit);
    auto *password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    layout->addRow(QStringLiteral("密码"), password);
    layout->addRow(new QPushButton(QStringLiteral("确定")), new QPushButton(QStringLiteral("退出")));
    FirstPaint watch(&form);
    app.installEventFilter(&watch);
    form.show();
    return app.exec();
}
