#pragma once

// Whether the machine has a network interface with an address, besides the loopback one.

#include <functional>
#include <mutex>

namespace cloud {

class INetworkEventListener;

class NetworkStateMonitor {
public:
    static NetworkStateMonitor& Instance();

    // Without refresh the stored state; with it, the interfaces are looked at again and a
    // listener hears of a change.
    bool IsAvailable(bool refresh);
    bool SetListener(INetworkEventListener* listener);
    void Reset();

    // Replaces the interface look-up (tests); an empty function restores it.
    void SetProbeForTests(std::function<bool()> probe);

private:
    NetworkStateMonitor() = default;
    static bool ProbeInterfaces();

    std::mutex m_lock;
    bool m_available { false };
    INetworkEventListener* m_listener { nullptr };
    std::function<bool()> m_probe;
};

} // namespace cloud
