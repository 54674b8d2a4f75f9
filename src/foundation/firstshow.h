#pragma once
// The set-up a dialog or the main window runs once, on its first show: the same step
// the root screen base gives every screen (TfrmRootModel::FirstShown), for the windows
// that are not on it. The window runs it from its own show event.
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
    // Whether the set-up has begun.
    bool Begun() const { return m_state != State::Pending; }

private:
    enum class State { Pending, Running, Done };
    State m_state = State::Pending;
};
