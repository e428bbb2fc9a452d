#pragma once

// Click statistics. A caller names its window kind and the index of what was clicked; the
// manager turns the pair into a click code ("pve.save" for kind 22, index 15) and one sender
// thread sends it to the statistics address as a GET. Nothing comes back and nothing is
// retried: a click that cannot be sent is lost.
//
// Nothing is sent, and no thread is started, while no statistics address is configured (the
// default, account/AccountSettings.h). The queue is bounded: clicks beyond it are dropped.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>

namespace account {

struct TallyoCode {
    std::string_view area; // the code's prefix; not sent
    std::string_view code;
};

constexpr int kTallyoKindCount = 26;
// The codes of a window kind; empty for a kind that has none.
std::span<const TallyoCode> TallyoCodes(int kind);

class CTallyoManager {
public:
    static constexpr size_t kMaxQueued = 64;
    static constexpr int kTimeoutSeconds = 5;
    static constexpr const char* kQueryStart = "/cc?m=0&u=about%20blank&nsc=vantle.app&a=";
    static constexpr const char* kReferer = "client://veloraglimmora";
    static constexpr const char* kAgent = "Glimmora_Desktop";

    // The process's manager (TallyoManager_GetInstance); its thread ends with the process's
    // static objects.
    static CTallyoManager& GetInstance();

    // `statisticsBase` answers the address at each click (the setting by default).
    explicit CTallyoManager(std::function<std::string()> statisticsBase = {});
    ~CTallyoManager();
    CTallyoManager(const CTallyoManager&) = delete;
    CTallyoManager& operator=(const CTallyoManager&) = delete;

    // An unknown kind or an index outside its table sends nothing.
    void Send(int kind, int index);
    // Queues one click code (StatisticsSendClick); false when it was dropped (no address,
    // queue full).
    bool SendClick(std::string_view code);
    // The request address of a click code, the code percent-encoded.
    static std::string BuildUrl(const std::string& base, std::string_view code);

    // Waits until every queued click has been sent or dropped.
    void WaitUntilIdle();
    bool SenderStarted() const;

private:
    void Run();

    std::function<std::string()> m_base;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::string> m_queue;
    bool m_sending { false };
    bool m_stopping { false };
    std::thread m_thread;
};

} // namespace account
