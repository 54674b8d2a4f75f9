#include "foundation/session.h"
#include "shell/startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    InitGlobals();
    return StartApplication();
}
