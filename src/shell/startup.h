#pragma once
// The program's way from its entry to the event loop and back.
#include <QString>

// The program's locale, Chinese (China), whatever the machine's.
void UseChineseLocale();
// Installs Qt's Chinese texts for its own dialogs and buttons, once; false when they are not installed.
bool LoadQtTranslations();
// Runs the start-up; returns the process exit code.
int StartApplication();
// Fills SessionRecord from the session context.
void CopySessionForMain();
// Host and instance of the database server, from the server's own catalogue.
void ReadDatabaseInstance();
