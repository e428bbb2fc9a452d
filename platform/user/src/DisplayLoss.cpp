#include "DisplayLoss.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace user::detail {

namespace {

// Long enough for exit handlers to close logs; short enough that a stuck exit still ends.
constexpr auto kExitGrace = std::chrono::seconds(5);

int OnConnectionLost(Display*)
{
    // Never destroyed: it is in use while the process exits.
    static auto* loss = new DisplayLoss;
    static const auto* actions = new DisplayLossActions {
        [] { std::fputs("glimmora: the connection to the X display was lost; the program ends\n", stderr); },
        [] {
            // exit() runs the static destructors on this thread while the main thread still
            // uses those objects; only the main thread may take that path. Elsewhere the
            // buffered output is written and the process ends without destructors.
            if (getpid() == gettid())
                std::exit(1);
            std::fflush(nullptr);
            std::_Exit(1);
        },
        [] { std::this_thread::sleep_for(kExitGrace); },
        [] { _exit(1); },
    };
    loss->Lost(*actions);
    return 0; // not reached: Lost ends the process
}

// A request about a window that is already gone (a selection requestor that quit, a window
// destroyed while an event to it was on its way) is routine between X clients. Xlib's default
// handler would end the whole program for it, from whichever thread made the request; the
// error is told and the request dropped.
int OnProtocolError(Display* display, XErrorEvent* error)
{
    char text[128] {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "glimmora: X request %d failed (%s); ignored\n", error->request_code, text);
    return 0;
}

} // namespace

void DisplayLoss::Lost(const DisplayLossActions& actions)
{
    if (!m_leaving.exchange(true)) {
        actions.report();
        actions.exitProcess();
    } else {
        actions.awaitExit();
    }
    actions.endAtOnce();
}

void HandleDisplayLoss()
{
    XSetIOErrorHandler(OnConnectionLost);
    XSetErrorHandler(OnProtocolError);
}

} // namespace user::detail
