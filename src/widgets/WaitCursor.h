#pragma once

namespace vorn {

// Shows a wait cursor for as long as it lives and puts back whatever cursor was shown before,
// also when an exception leaves the scope. Guards nest: the innermost one's cursor shows.
// Without a GUI application (command-line use, core tests) it does nothing.
class WaitCursor {
public:
    enum Kind {
        Hourglass, // the program is busy
        SqlWait,   // the server is working on a statement
    };

    explicit WaitCursor(Kind kind = Hourglass);
    ~WaitCursor();

    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_shown = false;
};

} // namespace vorn
