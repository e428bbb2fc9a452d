/*
 * Helpers for the process sources: the folder for runtime files, the path of the running
 * executable, and name comparison that ignores ASCII case. The two path helpers report failure as
 * an empty path instead of an error code.
 */
#include "ProcessInternal.h"
#include "processthreadsapi.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace win32::detail {

namespace {

// Letters outside A to Z are left alone, so accented letters must match exactly.
char16_t Fold(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

std::u16string_view WithoutExe(std::u16string_view name)
{
    if (EndsWithNoCase(name, u".exe"))
        name.remove_suffix(4);
    return name;
}

} // namespace

// mkdir makes just the last folder, so the result is empty when its parent does not exist.
std::filesystem::path RuntimeFolder()
{
    std::filesystem::path folder;
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        folder = std::filesystem::path(runtime) / "glimmora";
    else
        folder = "/tmp/glimmora-" + std::to_string(getuid());
    // Created private; an existing folder is used as it is.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return folder;
}

std::filesystem::path ExecutablePath()
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    return true;
}

bool EndsWithNoCase(std::u16string_view text, std::u16string_view suffix)
{
    // The length test comes first because the subtraction would wrap for a text shorter than the
    // suffix.
    return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

} // namespace win32::detail

bool win32::ProcessNameMatches(std::u16string_view exeFile, std::u16string_view wanted)
{
    // Both sides lose the suffix, so Tool.EXE matches tool as well as tool.exe.
    return detail::EqualsNoCase(detail::WithoutExe(exeFile), detail::WithoutExe(wanted));
}
