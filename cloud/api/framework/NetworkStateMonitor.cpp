/*
 * Keeps one process-wide answer to whether a non-loopback interface has an address. A refresh runs
 * the probe, stores its result and tells the single listener when the stored value flipped. A call
 * without refresh only reads the stored value, which is false until the first refresh and again
 * after Reset.
 */
#include "api/framework/NetworkStateMonitor.h"

#include "api/framework/DataObject.h"

#include <Poco/Exception.h>
#include <Poco/Net/NetworkInterface.h>

namespace cloud {

NetworkStateMonitor& NetworkStateMonitor::Instance()
{
    static NetworkStateMonitor monitor;
    return monitor;
}

bool NetworkStateMonitor::ProbeInterfaces()
{
    try {
        for (const Poco::Net::NetworkInterface& nic : Poco::Net::NetworkInterface::list()) {
            if (nic.isLoopback() || nic.name() == "Loopback")
                continue;
            for (const auto& entry : nic.addressList()) {
                if (!entry.get<Poco::Net::NetworkInterface::IP_ADDRESS>().isWildcard())
                    return true;
            }
        }
    } catch (const Poco::Exception&) {
    }
    return false;
}

bool NetworkStateMonitor::IsAvailable(bool refresh)
{
    std::unique_lock lock(m_lock);
    if (!refresh)
        return m_available;
    const bool now = m_probe ? m_probe() : ProbeInterfaces();
    const bool changed = now != m_available;
    m_available = now;
    INetworkEventListener* listener = m_listener;
    // Unlocked before the call because m_lock is not recursive: a listener that asks IsAvailable
    // from its callback would deadlock.
    lock.unlock();
    if (changed && listener)
        listener->OnNetworkStateChanged(now);
    return now;
}

bool NetworkStateMonitor::SetListener(INetworkEventListener* listener)
{
    // Refreshed before the new listener is stored, so a change found here is told to the old
    // listener, not to the new one.
    IsAvailable(true);
    std::lock_guard lock(m_lock);
    m_listener = listener;
    return true;
}

void NetworkStateMonitor::Reset()
{
    std::lock_guard lock(m_lock);
    m_available = false;
    m_listener = nullptr;
}

void NetworkStateMonitor::SetProbeForTests(std::function<bool()> probe)
{
    std::lock_guard lock(m_lock);
    m_probe = std::move(probe);
}

} // namespace cloud
