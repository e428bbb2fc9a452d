/*
 * Serves the Windows environment calls from the process's own environ. Reads go through
 * LookupWide, which checks the name and takes EnvironmentMutex before Lookup searches;
 * SetEnvironmentVariableW takes the same mutex for its change. ExpandEnvironmentStringsW locks
 * once per name, so another thread may change a variable between two names of one string.
 */
#include "processthreadsapi.h"

#include "ProcessInternal.h"
#include "winutf.h"

#include <cstdlib>
#include <cstring>
#include <optional>

extern char** environ;

using namespace win32;

namespace {

// Windows names a caller may ask for that Linux does not set.
struct Fallback {
    std::u16string_view name;
    const char* variable; // tried first
    const char* otherwise; // a fixed answer, or relative to $HOME when starting with '~'
};

constexpr Fallback kFallbacks[] = {
    { u"TEMP", "TMPDIR", "/tmp" },
    { u"TMP", "TMPDIR", "/tmp" },
    { u"USERPROFILE", "HOME", "/" },
    { u"APPDATA", "XDG_DATA_HOME", "~/.local/share" },
    { u"LOCALAPPDATA", "XDG_DATA_HOME", "~/.local/share" },
};

// With EnvironmentMutex held.
std::optional<std::string> Lookup(const std::string& name)
{
    // Values are copied while the mutex is held, because a later setenv or unsetenv may invalidate
    // the pointer. An exact match wins even when its value is empty.
    if (const char* value = getenv(name.c_str()))
        return std::string(value);
    // Windows names are not case-sensitive.
    auto wide = FromUtf8(name);
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* equals = strchr(*entry, '=');
        if (equals && detail::EqualsNoCase(FromUtf8(std::string_view(*entry, equals - *entry)), wide))
            return std::string(equals + 1);
    }
    // Reached only when environ has no such name in any case, so a variable that is really set
    // overrides the table.
    for (const auto& fallback : kFallbacks) {
        if (!detail::EqualsNoCase(fallback.name, wide))
            continue;
        const char* value = getenv(fallback.variable);
        if (value && *value)
            return std::string(value);
        // With HOME at /home/u, APPDATA becomes /home/u/.local/share; the + 1 skips the '~'.
        if (fallback.otherwise[0] == '~') {
            const char* home = getenv("HOME");
            return std::string(home ? home : "") + (fallback.otherwise + 1);
        }
        return std::string(fallback.otherwise);
    }
    return std::nullopt;
}

std::optional<std::u16string> LookupWide(std::u16string_view name)
{
    // An entry's name ends at its first '=', so no variable could match these names.
    if (name.empty() || name.find(u'=') != std::u16string_view::npos)
        return std::nullopt;
    std::lock_guard guard(detail::EnvironmentMutex());
    auto value = Lookup(ToUtf8(name));
    if (!value)
        return std::nullopt;
    return FromUtf8(*value);
}

} // namespace

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto value = LookupWide(name);
    if (!value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    const auto length = static_cast<DWORD>(value->size());
    // The result excludes the terminator on success but includes it when the buffer is too small.
    // For a value of 5 characters, size 5 returns 6 and size 6 returns 5.
    if (!buffer || size <= length)
        return length + 1;
    std::copy(value->begin(), value->end(), buffer);
    buffer[length] = u'\0';
    // An empty value also returns 0; the cleared error tells it apart from a missing variable.
    SetLastError(ERROR_SUCCESS);
    return length;
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value)
{
    if (!name || !*name || std::u16string_view(name).find(u'=') != std::u16string_view::npos)
        return FailWith(ERROR_INVALID_PARAMETER);
    std::string key = ToUtf8(name);
    std::lock_guard guard(detail::EnvironmentMutex());
    // A null value removes the variable, and removing one that is not set succeeds.
    int result = value ? setenv(key.c_str(), ToUtf8(value).c_str(), 1) : unsetenv(key.c_str());
    return result == 0 ? TRUE : FailWithErrno();
}

DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size)
{
    if (!source) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string_view text(source);
    std::u16string result;
    size_t i = 0;
    while (i < text.size()) {
        size_t open = text.find(u'%', i);
        if (open == std::u16string_view::npos) {
            result += text.substr(i);
            break;
        }
        result += text.substr(i, open - i);
        size_t close = text.find(u'%', open + 1);
        if (close == std::u16string_view::npos) {
            result += text.substr(open);
            break;
        }
        // The value is appended without being scanned again, so a '%' inside it stays text. For
        // "%%" the name is empty and counts as unknown.
        auto value = LookupWide(text.substr(open + 1, close - open - 1));
        if (value) {
            result += *value;
            i = close + 1;
        } else {
            // Unknown: keep "%NAME" and let the closing '%' start the next name.
            result += text.substr(open, close - open);
            // With NO unknown, %NO%TEMP% gives %NO followed by the value of TEMP. close lies
            // beyond the old i, so the loop still advances.
            i = close;
        }
    }
    const auto needed = static_cast<DWORD>(result.size() + 1);
    // A buffer that is too small is left untouched; the returned size, terminator included, tells
    // the caller what to allocate.
    if (destination && size >= needed) {
        std::copy(result.begin(), result.end(), destination);
        destination[result.size()] = u'\0';
    }
    return needed;
}
