#pragma once
// The cancel dialog of canvas print jobs and the job's abort.
#include <QDialog>

class QLabel;
class QPagedPaintDevice;
class QPushButton;

// Stops the running canvas print job: nothing more is drawn, no page is started
// and a printer drops what it was sent.
void AbortPrintJob();
// The device of the running canvas job (set by the job itself), so that the abort reaches it.
void SetAbortableDevice(QPagedPaintDevice *device);

class TAbortForm : public QDialog
{
    Q_OBJECT
public:
    explicit TAbortForm(QWidget *parent = nullptr);
    void bbtnAbortClick();

    QLabel *lblProgress;
    QPushButton *bbtnAbort;
};

// What a canvas job shows while it prints. The program shows TAbortForm without
// blocking; tests put a silent one in its place.
class IAbortDialog
{
public:
    virtual ~IAbortDialog() = default;
    virtual void Show() = 0;
    // Lets the window messages run, so that the cancel button and the screens stay alive.
    virtual void ProcessMessages() = 0;
    // How far a long job has come; total is 0 when it is not known.
    virtual void Progress(int done, int total)
    {
        Q_UNUSED(done);
        Q_UNUSED(total);
    }
    virtual void Hide() = 0;
};

IAbortDialog &AbortDialog();
// Installs a dialog (not owned); nullptr restores TAbortForm.
void SetAbortDialog(IAbortDialog *dialog);
