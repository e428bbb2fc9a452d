/*
 * Keeps a per-thread stack of objects whose windows are being created, and builds names for
 * properties and window classes out of pointers.
 */
#include "atlwin.h"

#include <cstdio>
#include <vector>

namespace atl_detail {

namespace {
thread_local std::vector<void*> t_creating;
}

void PushCreating(void* object)
{
    t_creating.push_back(object);
}

void* TakeCreating()
{
    if (t_creating.empty())
        return nullptr;
    // Last in, first out, so a window created during another's creation gets its own object first.
    void* object = t_creating.back();
    t_creating.pop_back();
    return object;
}

void DropCreating(void* object)
{
    // Still here when the window never got a message (creation failed early).
    if (!t_creating.empty() && t_creating.back() == object)
        t_creating.pop_back();
}

std::u16string PropertyName(const char* kind, const void* tag)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "GlimmoraAtl.%s.%p", kind, tag);
    std::u16string out;
    for (const char* p = buffer; *p; ++p)
        out += static_cast<char16_t>(*p);
    return out;
}

void AutoClassName(WCHAR* buffer, size_t size, const void* key)
{
    char text[32];
    std::snprintf(text, sizeof text, "ATL:%p", key);
    size_t i = 0;
    // Leaves room for the terminator; size must be at least 1, since that is written even when
    // nothing is copied.
    for (; text[i] && i + 1 < size; ++i)
        buffer[i] = static_cast<WCHAR>(text[i]);
    buffer[i] = 0;
}

} // namespace atl_detail
