#pragma once

// When the X server goes away, Xlib calls the process's I/O error handler on every thread whose
// connection breaks: here the sdl backend's display thread and the clipboard's own thread.
// Xlib's default handler calls exit() on each, so two threads would run the exit path at once
// (static destructors and exit handlers twice: a double free). Ours lets one thread leave.

#include <atomic>
#include <functional>

namespace user::detail {

// What a thread that lost the display does; tests give functions of their own.
struct DisplayLossActions {
    std::function<void()> report; // one line on stderr
    std::function<void()> exitProcess; // the exit path, status 1; never returns
    std::function<void()> awaitExit; // waits a while for the first thread's exit path
    std::function<void()> endAtOnce; // _exit(1)
};

class DisplayLoss {
public:
    // The first caller reports and runs the exit path; later ones wait for it to end the
    // process. A wait that runs out means the exit path is stuck: the process ends at once.
    void Lost(const DisplayLossActions& actions);

private:
    std::atomic<bool> m_leaving { false };
};

// Makes the process's Xlib I/O error handler the one above, and its protocol error handler one
// that tells the error and carries on. Call before opening a connection;
// calling again is harmless.
void HandleDisplayLoss();

} // namespace user::detail
