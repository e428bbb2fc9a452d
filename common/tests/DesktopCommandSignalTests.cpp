// A signal that interrupts the wait for a desktop command's output is not its end: the output
// and exit code still come, and no stale EINTR turns the later reads into a time-out.

#include "common/photo/CWallpaperMaker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <pthread.h>
#include <thread>

using namespace common;

namespace desktop_command_signal {

void Ignore(int) { }

TEST(DesktopCommandSignal, AnInterruptedWaitStillGivesTheOutput)
{
    struct sigaction quiet {};
    quiet.sa_handler = Ignore;
    sigemptyset(&quiet.sa_mask);
    quiet.sa_flags = 0; // no restart: the poll in progress fails with EINTR
    struct sigaction old {};
    ASSERT_EQ(sigaction(SIGUSR2, &quiet, &old), 0);
    const pthread_t waiting = pthread_self();
    std::thread interrupter([waiting] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        pthread_kill(waiting, SIGUSR2);
    });
    std::string output;
    const auto start = std::chrono::steady_clock::now();
    const int code = RunDesktopCommand({ "sh", "-c", "sleep 0.6; echo done" }, &output);
    const auto took = std::chrono::steady_clock::now() - start;
    interrupter.join();
    sigaction(SIGUSR2, &old, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(output, "done\n");
    EXPECT_LT(took, std::chrono::seconds(10)) << "well before the 15-second time-out";
}

} // namespace desktop_command_signal
