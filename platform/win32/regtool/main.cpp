// glimmora-reg: reads and writes the suite's registry from the command line, for install and
// run scripts.
//
//   glimmora-reg set-sz 'HKLM\SOFTWARE\Tessaly Corporation\Glimmora' InstallDir /opt/glimmora
//   glimmora-reg get 'HKLM\SOFTWARE\Tessaly Corporation\Glimmora' "Install Language"
//
// An empty value name ("") is the key's default value.

#include "winreg.h"
#include "winutf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kExitOk = 0;
// Lets a script tell an absent key or value from a real failure. The delete-tree command does not
// return it, since absence is success there.
constexpr int kExitNotFound = 1;
constexpr int kExitUsage = 2;
constexpr int kExitFailed = 3;

struct Root {
    const char* shortName;
    const char* longName;
    HKEY key;
};

// Folds only A to Z, independent of the locale, which is enough for the ASCII root names it is
// compared with.
bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// "HKLM\SOFTWARE\..." into the root and the path below it.
bool SplitKey(std::string_view text, HKEY& root, std::u16string& path)
{
    const Root roots[] = {
        { "HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT },
        { "HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER },
        { "HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE },
        { "HKU", "HKEY_USERS", HKEY_USERS },
        { "HKCC", "HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG },
    };
    // Without a backslash the separator is npos and the head is the whole text: "HKCU" gives the
    // root with an empty path, "HKCU\Software" the path "Software".
    size_t separator = text.find('\\');
    std::string_view head = text.substr(0, separator);
    for (const auto& r : roots) {
        if (SameText(head, r.shortName) || SameText(head, r.longName)) {
            root = r.key;
            // The npos check matters: npos + 1 wraps to 0, and the root's own name would become
            // the path.
            path = separator == std::string_view::npos ? std::u16string() : win32::FromUtf8(text.substr(separator + 1));
            return true;
        }
    }
    return false;
}

// Prints the message and returns the exit code, so callers can report and leave in one statement;
// `what` names the step that failed.
int Fail(LSTATUS status, const char* what)
{
    if (status == static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND)) {
        std::fprintf(stderr, "glimmora-reg: %s: not found\n", what);
        return kExitNotFound;
    }
    std::fprintf(stderr, "glimmora-reg: %s: error %ld\n", what, static_cast<long>(status));
    return kExitFailed;
}

// Decodes little-endian UTF-16 from a byte offset up to a NUL or the end of the data, so a value
// stored without a terminator still prints. An odd last byte is ignored. `next` receives the
// offset just after the NUL, or one past the end when there was none.
std::string TextOf(const std::vector<BYTE>& data, size_t offset, size_t* next = nullptr)
{
    std::u16string text;
    size_t i = offset;
    // Written as i + 1 < size because size - 1 would wrap around on empty data.
    for (; i + 1 < data.size(); i += 2) {
        char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (!c)
            break;
        text += c;
    }
    if (next)
        *next = i + 2;
    return win32::ToUtf8(text);
}

void Print(DWORD type, const std::vector<BYTE>& data)
{
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_LINK: std::printf("%s\n", TextOf(data, 0).c_str()); return;
    case REG_MULTI_SZ:
        // Each call moves `at` to the next string. For "a", "b" and the closing NUL (10 bytes) it
        // goes 0, 4, 8; the empty string at 8 ends the list.
        for (size_t at = 0; at + 1 < data.size();) {
            std::string line = TextOf(data, at, &at);
            if (line.empty())
                break;
            std::printf("%s\n", line.c_str());
        }
        return;
    case REG_DWORD:
    case REG_QWORD:
        // The stored length, not the type, decides how many bytes are read; a number of another
        // length falls through to the hex dump.
        if (data.size() == 4 || data.size() == 8) {
            unsigned long long value = 0;
            // Goes from the last byte to the first because the lowest is stored first: 01 02 00 00
            // gives 0x0201, printed as 513.
            for (size_t i = data.size(); i-- > 0;)
                value = (value << 8) | data[i];
            std::printf("%llu\n", value);
            return;
        }
        break;
    default: break;
    }
    for (BYTE b : data)
        std::printf("%02x", b);
    std::printf("\n");
}

// Asks for the size with a null buffer, then reads the data into a buffer of that size.
int Get(HKEY root, const std::u16string& path, const std::u16string& name)
{
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS)
        return Fail(status, "open");
    DWORD type = 0;
    DWORD size = 0;
    std::vector<BYTE> data;
    status = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
    // A value that grew between the two calls is read again.
    while (status == ERROR_SUCCESS || status == static_cast<LSTATUS>(ERROR_MORE_DATA)) {
        // The spare byte keeps the buffer pointer non-null for an empty value. After
        // ERROR_MORE_DATA the loop relies on `size` holding the length now needed.
        data.resize(size + 1);
        size = static_cast<DWORD>(data.size());
        status = RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size);
        if (status == ERROR_SUCCESS)
            break;
    }
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return Fail(status, "read");
    // Drops the spare byte; with it a REG_DWORD would have 5 bytes and print as hex instead of a
    // number.
    data.resize(size);
    Print(type, data);
    return kExitOk;
}

// Creates the key if it is missing, so a script need not prepare the path first. `size` is in
// bytes.
int Set(HKEY root, const std::u16string& path, const std::u16string& name, DWORD type, const BYTE* data, DWORD size)
{
    HKEY key = nullptr;
    LSTATUS status
        = RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return Fail(status, "create");
    status = RegSetValueExW(key, name.c_str(), 0, type, data, size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? kExitOk : Fail(status, "write");
}

// Prints subkeys first, marked by a trailing backslash, then values with their type number; the
// default value shows an empty name.
int List(HKEY root, const std::u16string& path)
{
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS)
        return Fail(status, "open");
    std::vector<char16_t> name(16384);
    for (DWORD i = 0;; ++i) {
        // Goes in as the buffer's capacity and comes back as the name's length, so it must be set
        // anew on each pass.
        DWORD length = static_cast<DWORD>(name.size());
        if (RegEnumKeyExW(key, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        std::printf("%s\\\n", win32::ToUtf8(std::u16string_view(name.data(), length)).c_str());
    }
    for (DWORD i = 0;; ++i) {
        DWORD length = static_cast<DWORD>(name.size());
        DWORD type = 0;
        if (RegEnumValueW(key, i, name.data(), &length, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        std::printf("%s (type %u)\n", win32::ToUtf8(std::u16string_view(name.data(), length)).c_str(), type);
    }
    RegCloseKey(key);
    return kExitOk;
}

int Usage()
{
    std::fprintf(stderr,
        "usage: glimmora-reg set-sz KEY NAME VALUE\n"
        "       glimmora-reg set-dword KEY NAME NUMBER\n"
        "       glimmora-reg get KEY NAME\n"
        "       glimmora-reg delete-value KEY NAME\n"
        "       glimmora-reg delete-tree KEY\n"
        "       glimmora-reg list KEY\n"
        "KEY is ROOT\\path with ROOT one of HKCU, HKLM, HKCR, HKU; NAME \"\" is the default value.\n");
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string_view command = argv[1];
    HKEY root = nullptr;
    std::u16string path;
    if (!SplitKey(argv[2], root, path)) {
        std::fprintf(stderr, "glimmora-reg: unknown root in '%s'\n", argv[2]);
        return kExitUsage;
    }
    // Stays empty for commands without a name; those that use it check argc themselves.
    const std::u16string name = argc > 3 ? win32::FromUtf8(argv[3]) : std::u16string();

    if (command == "get" && argc == 4)
        return Get(root, path, name);
    if (command == "set-sz" && argc == 5) {
        std::u16string value = win32::FromUtf8(argv[4]);
        // The size is in bytes and includes the NUL that c_str() guarantees: "abc" is stored as (3
        // + 1) * 2 = 8 bytes.
        return Set(root, path, name, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
            static_cast<DWORD>((value.size() + 1) * 2));
    }
    if (command == "set-dword" && argc == 5) {
        char* end = nullptr;
        // Base 0 accepts decimal, 0x for hex and a leading 0 for octal, so "010" stores 8.
        unsigned long long number = std::strtoull(argv[4], &end, 0);
        // Refuses empty text, trailing characters as in "12x", and numbers beyond 32 bits;
        // overflow in strtoull yields its maximum and is caught by the same limit.
        if (!*argv[4] || *end || number > 0xFFFFFFFFull)
            return Usage();
        DWORD value = static_cast<DWORD>(number);
        // Lowest byte first, the order Print reads back: 258 becomes 02 01 00 00.
        BYTE bytes[4] = { static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
            static_cast<BYTE>(value >> 24) };
        return Set(root, path, name, REG_DWORD, bytes, sizeof bytes);
    }
    if (command == "delete-value" && argc == 4) {
        HKEY key = nullptr;
        // Opens rather than creates, so deleting from a missing key reports it and leaves no empty
        // key behind.
        LSTATUS status = RegOpenKeyExW(root, path.c_str(), 0, KEY_SET_VALUE, &key);
        if (status == ERROR_SUCCESS) {
            status = RegDeleteValueW(key, name.c_str());
            RegCloseKey(key);
        }
        return status == ERROR_SUCCESS ? kExitOk : Fail(status, "delete");
    }
    if (command == "delete-tree" && argc == 3) {
        // Both "HKCU" and "HKCU\" arrive here with an empty path, which names the root itself.
        if (path.empty()) {
            std::fprintf(stderr, "glimmora-reg: refusing to delete a whole root\n");
            return kExitUsage;
        }
        // Nothing to delete is what the caller wanted.
        LSTATUS status = RegDeleteTreeW(root, path.c_str());
        return status == ERROR_SUCCESS || status == static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND) ? kExitOk
                                                                                               : Fail(status, "delete");
    }
    if (command == "list" && argc == 3)
        return List(root, path);
    // Reached by an unknown command and by a known one with the wrong number of arguments.
    return Usage();
}
