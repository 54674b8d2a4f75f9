#pragma once
// A prompter for tests: answers questions in order and records every text shown.
#include "foundation/prompter.h"

#include <QList>
#include <QString>
#include <QStringList>

struct PromptRecord {
    QString kind; // "message", "ask", "error", "timed", "wait"
    QString caption;
    QString text;
    int icon = -1;
    QString details;        // an error's details; a notice's button
    bool defaultYes = true; // a question's answer on Enter
};

class ScriptedPrompter : public IPrompter
{
public:
    ScriptedPrompter();
    ~ScriptedPrompter() override;

    // Answers for the coming questions, in order; a question without an answer gets No.
    void answer(std::initializer_list<bool> answers);
    QList<PromptRecord> records;
    QList<bool> answers;

    // What happens while a notice waits: one step before each time the notice asks again
    // whether to go on waiting. A step that returns false presses the notice's button; with
    // no step left the notice is given up, so that a test never waits for the world.
    QList<std::function<bool()>> waitSteps;

    QStringList texts() const;
    bool shown(const QString &text) const;
    QString last() const { return records.isEmpty() ? QString() : records.last().text; }
    void clear() { records.clear(); }

    void message(const QString &caption, const QString &text, int kind) override;
    bool askYesNo(const QString &caption, const QString &text, bool defaultYes) override;
    void errorDetail(const QString &caption, const QString &summary, const QString &details, bool showDetails) override;
    void timedMessage(const QString &text, const QString &position, int seconds) override;
    bool waitWhile(const QString &caption, const QString &text, const QString &button,
                   const std::function<bool()> &stillWaiting) override;
};
