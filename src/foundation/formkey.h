#pragma once
// Moves the focus through a form with Enter and the arrow keys.
#include <QObject>

class QWidget;

enum TMoveOption { moEnter = 0x1, moUpDn = 0x2 };

class TFormKey : public QObject
{
    Q_OBJECT
public:
    // One per form: a second one throws std::logic_error("TFormKey can have only one instance per form").
    explicit TFormKey(QWidget *form);
    ~TFormKey() override;

    bool Active = false;
    int Options = moEnter | moUpDn;
    // Kept for the forms that set it: a line edit here never beeps on Enter, so Enter is
    // always passed on to the focused control after the focus has moved.
    bool EditNoBeep = true;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_form;
};
