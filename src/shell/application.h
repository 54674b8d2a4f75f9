#pragma once
// The program's application object: the last line of defence behind the handlers'
// own frames. An error that still escapes an event handler is shown and the event
// dropped, instead of ending the program with the work of every open screen.
#include <QApplication>

class TApplication : public QApplication
{
    Q_OBJECT
public:
    TApplication(int &argc, char **argv) : QApplication(argc, argv) {}
    bool notify(QObject *receiver, QEvent *event) override;
};
