/*
 * Launches a forked daemon through a pipe, reads its address and process id, and exports the
 * address once both have arrived. The destructor signals that process, then destroying m_env
 * restores the variable.
 */
#pragma once

// A session bus of the test's own (dbus-daemon), named in DBUS_SESSION_BUS_ADDRESS while the
// object lives; the address the process had comes back afterwards.

#include "ScopedEnv.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/types.h>

namespace glimmora::test {

class PrivateSessionBus {
public:
    PrivateSessionBus()
    {
        FILE* out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        if (!out)
            return;
        char line[512] {};
        if (fgets(line, sizeof line, out)) {
            m_address = line;
            // Drops the newline fgets keeps. For a line of nothing else, npos + 1 wraps to 0, so
            // the address becomes empty and Started() is false.
            m_address.erase(m_address.find_last_not_of('\n') + 1);
            if (fgets(line, sizeof line, out))
                m_daemon = std::atoi(line);
        }
        pclose(out);
        if (Started())
            m_env.emplace("DBUS_SESSION_BUS_ADDRESS", m_address);
    }
    ~PrivateSessionBus()
    {
        // m_daemon stays 0 without an id, and kill(0) would signal the test's whole process group.
        if (m_daemon > 0)
            kill(m_daemon, SIGTERM);
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool Started() const { return !m_address.empty() && m_daemon > 0; }
    const std::string& Address() const { return m_address; }

private:
    std::string m_address;
    pid_t m_daemon { 0 };
    std::optional<ScopedEnv> m_env;
};

} // namespace glimmora::test
