/*
 * Sets the locale, constructs the application and initialises globals before StartApplication
 * runs.
 */
#include "foundation/session.h"
#include "shell/application.h"
#include "shell/startup.h"

int main(int argc, char *argv[])
{
    UseChineseSystemLocale();
    TApplication app(argc, argv);
    InitGlobals();
    return StartApplication();
}
