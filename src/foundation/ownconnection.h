#pragma once
// Database work that may wait a long time for other workstations (a store lock they hold
// while posting or carrying forward) runs in one transaction on a connection of its own,
// opened with the main connection's account, in a thread of its own. Meanwhile this thread
// keeps the windows painted under the progress window, which says what the work waits for
// and offers 取消: that stops the server's statement and rolls the work back, so nothing of
// it stays. The main connection stays free for the screens' own timed reads.
#include "foundation/db.h"

#include <functional>

// What the work tells the progress window from its thread.
class WorkNotice
{
public:
    virtual ~WorkNotice() = default;
    // The progress window's text from now on.
    virtual void Say(const QString &text) = 0;
};

enum class OwnConnectionOutcome { Committed, Cancelled };

// Runs work in a transaction of its own connection and commits it, unless the user
// cancelled first. The progress window takes title; the work's failure is rolled back and
// thrown here as DbError with the server's words.
OwnConnectionOutcome RunOnOwnConnection(const QString &title,
                                        const std::function<void(SqlSession &, WorkNotice &)> &work);
