#pragma once
// The program's way from its entry to the event loop and back.
#include <QString>

// The program's locale, Chinese (China), whatever the machine's.
void UseChineseLocale();
// Qt's view of the machine's locale, which some of its widgets read instead of the program's
// (the dates in the file dialogs), is Chinese (China) too, whatever LANG and LC_ALL say. Qt
// reads that view once, while the application object is made: call this before.
void UseChineseSystemLocale();
// Installs Qt's Chinese texts for its own dialogs and buttons, and the program's words for
// the few its translation lacks, once; false when Qt's are not installed.
bool LoadQtTranslations();
// Runs the start-up; returns the process exit code.
int StartApplication();
// Fills SessionRecord from the session context.
void CopySessionForMain();
// Host and instance of the database server, from the server's own catalogue.
void ReadDatabaseInstance();
