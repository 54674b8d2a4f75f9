/*
 * Stands in as the program's prompter while the object lives: the constructor registers it through
 * SetPrompter, and the destructor puts nullptr there, not an earlier prompter. A call appends its
 * PromptRecord before anything else; questions then take their reply from answers, and notices
 * play through waitSteps. A test therefore fills both queues before it runs the code that prompts,
 * and reads the records afterwards.
 */
#include "scriptedprompter.h"

ScriptedPrompter::ScriptedPrompter()
{
    SetPrompter(this);
}
ScriptedPrompter::~ScriptedPrompter()
{
    SetPrompter(nullptr);
}

void ScriptedPrompter::answer(std::initializer_list<bool> a)
{
    for (bool b : a)
        answers.append(b);
}

QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    for (const PromptRecord &r : records)
        out << r.text;
    return out;
}

bool ScriptedPrompter::shown(const QString &text) const
{
    return texts().contains(text);
}

void ScriptedPrompter::message(const QString &caption, const QString &text, int kind)
{
    records.append({QStringLiteral("message"), caption, text, kind, {}});
}

bool ScriptedPrompter::askYesNo(const QString &caption, const QString &text, bool defaultYes)
{
    records.append({QStringLiteral("ask"), caption, text, -1, {}, defaultYes});
    return answers.isEmpty() ? false : answers.takeFirst();
}

void ScriptedPrompter::errorDetail(const QString &caption, const QString &summary, const QString &details, bool)
{
    records.append({QStringLiteral("error"), caption, summary, 1, details});
}

void ScriptedPrompter::timedMessage(const QString &text, const QString &position, int seconds)
{
    records.append({QStringLiteral("timed"), position, text, seconds, {}});
}

bool ScriptedPrompter::waitWhile(const QString &caption, const QString &text, const QString &button,
                                 const std::function<bool()> &stillWaiting)
{
    records.append({QStringLiteral("wait"), caption, text, -1, button});
    while (!waitSteps.isEmpty()) {
        // The step leaves the queue before it runs. True comes back only when stillWaiting turns
        // false after a step; a pressed button and an empty queue both give false.
        if (!waitSteps.takeFirst()())
            return false;
        if (!stillWaiting())
            return true;
    }
    return false;
}
