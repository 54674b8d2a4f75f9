#pragma once
// The set-up a window runs once, on its first show. The root screen base runs every
// screen's FirstShown through it; a dialog or the main window, which are not on that
// base, holds one and runs it from its own show event.
class FirstShowStep
{
public:
    // Runs the set-up unless it has begun already. Done however the set-up ends: a
    // failed first show is not tried again on the next.
    template <class SetUp> void Run(SetUp &&setUp)
    {
        if (m_state != State::Pending)
            return;
        m_state = State::Running;
        struct Finish {
            State &state;
            ~Finish() { state = State::Done; }
        } finish{m_state};
        setUp();
    }
    // Counts the first show as done without running the set-up: it was run directly.
    void Mark()
    {
        if (m_state == State::Pending)
            m_state = State::Done;
    }
    // Whether the set-up has begun, and whether it has returned.
    bool Begun() const { return m_state != State::Pending; }
    bool Done() const { return m_state == State::Done; }

private:
    enum class State { Pending, Running, Done };
    State m_state = State::Pending;
};
