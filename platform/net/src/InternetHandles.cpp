/*
 * Keeps the table that maps handle values to shared objects, and resolves the options set on them.
 * An option is looked up on the object, then on its parents, then in the process-wide defaults.
 * The table, the defaults and each object's options have separate locks, none of which is held
 * while another is taken.
 */
#include "InternetHandles.h"

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPResponse.h>

#include <unordered_map>

namespace net {

namespace {

std::mutex g_defaultsMutex;
std::map<DWORD, DWORD> g_defaults;

std::optional<DWORD> DefaultOption(DWORD option)
{
    std::lock_guard lock(g_defaultsMutex);
    auto it = g_defaults.find(option);
    return it == g_defaults.end() ? std::nullopt : std::optional<DWORD>(it->second);
}

} // namespace

void SetDefaultOption(DWORD option, DWORD value)
{
    std::lock_guard lock(g_defaultsMutex);
    g_defaults[option] = value;
}

// A stored 0 counts as a value; the fallback, 60000 ms for connecting and 30000 otherwise, applies
// only when nothing was set anywhere.
DWORD EffectiveTimeout(const InternetObject* object, DWORD option)
{
    constexpr DWORD kConnectTimeoutMs = 60000;
    constexpr DWORD kSendReceiveTimeoutMs = 30000;
    DWORD fallback = option == INTERNET_OPTION_CONNECT_TIMEOUT ? kConnectTimeoutMs : kSendReceiveTimeoutMs;
    std::optional<DWORD> value = object ? object->Option(option) : DefaultOption(option);
    return value.value_or(fallback);
}

void InternetObject::SetOption(DWORD option, DWORD value)
{
    std::lock_guard lock(m_optionsMutex);
    m_options[option] = value;
}

std::optional<DWORD> InternetObject::Option(DWORD option) const
{
    {
        // Released before the parent is asked, so a lookup holds one object's lock at a time.
        std::lock_guard lock(m_optionsMutex);
        if (auto it = m_options.find(option); it != m_options.end())
            return it->second;
    }
    return m_parent ? m_parent->Option(option) : DefaultOption(option);
}

InternetRequest::InternetRequest(std::shared_ptr<InternetObject> connection)
    : InternetObject(INTERNET_HANDLE_TYPE_HTTP_REQUEST, std::move(connection))
{
}

// Defined here because the Poco types held by unique_ptr are only declared in the header.
InternetRequest::~InternetRequest() = default;

void InternetRequest::ResetReply()
{
    // Goes from user to used: the stream reads from the decoder, and the decoder from the session.
    body = nullptr;
    ownBody.reset();
    ownBodyBuffer.reset();
    http.reset();
    response.reset();
    expectedLength.reset();
    received = 0;
    ended = false;
    failure = 0;
}

namespace {

struct HandleTable {
    std::mutex mutex;
    std::unordered_map<uintptr_t, std::shared_ptr<InternetObject>> objects;
    // Starts above zero so that no handle looks like null; the first two are 0x1000 and 0x1004.
    uintptr_t next { 0x1000 };
};

HandleTable& Table()
{
    static HandleTable table;
    return table;
}

constexpr uintptr_t kHandleStep = 4;

} // namespace

HINTERNET AddHandle(std::shared_ptr<InternetObject> object)
{
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    uintptr_t value = table.next;
    table.next += kHandleStep;
    table.objects.emplace(value, std::move(object));
    return reinterpret_cast<HINTERNET>(value);
}

// The returned pointer shares ownership, so the object outlives a RemoveHandle made during the
// call.
std::shared_ptr<InternetObject> FindHandle(HINTERNET handle)
{
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == table.objects.end() ? nullptr : it->second;
}

bool RemoveHandle(HINTERNET handle)
{
    // Declared outside the locked block so that a destructor run here, which may close a
    // connection, does not hold up the table.
    std::shared_ptr<InternetObject> object;
    HandleTable& table = Table();
    {
        std::lock_guard lock(table.mutex);
        auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
        if (it == table.objects.end())
            return false;
        object = std::move(it->second);
        table.objects.erase(it);
    }
    // The object (and its open connection) goes once no call is using it any more.
    return true;
}

} // namespace net
