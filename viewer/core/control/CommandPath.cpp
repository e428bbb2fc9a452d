/*
 * Finds the path by trying quotation marks, then the part before the first blank, then the whole
 * text; each candidate passes through Resolve. The start folder is one string shared by the whole
 * process. PathFromCommandText works from the base it is given and does not read that string
 * itself.
 */
#include "core/control/CommandPath.h"

#include "fileapi.h"
#include "winutf.h"

#include <sys/stat.h>

namespace viewer {

namespace {

std::u16string& StartFolder()
{
    static std::u16string folder;
    return folder;
}

bool IsAbsolute(const std::u16string& path)
{
    return !path.empty() && (path[0] == u'/' || path[0] == u'\\');
}

std::u16string Resolve(const std::u16string& path, const std::u16string& base)
{
    // An empty path stays empty instead of turning into the base folder.
    if (path.empty() || IsAbsolute(path) || base.empty())
        return path;
    std::u16string joined = base;
    if (joined.back() != u'/' && joined.back() != u'\\')
        joined += u'/';
    return joined + path;
}

bool IsFile(const std::u16string& path)
{
    struct stat st;
    return stat(win32::NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

std::u16string PathFromCommandText(const std::u16string& text, const std::u16string& baseFolder)
{
    const size_t quote = text.find(u'"');
    if (quote != std::u16string::npos) {
        const size_t end = text.find(u'"', quote + 1);
        // Without a closing mark the rest of the text is taken. With marks at 0 and 8, the 7
        // characters from 1 are the path.
        return Resolve(
            text.substr(quote + 1, end == std::u16string::npos ? std::u16string::npos : end - quote - 1), baseFolder);
    }
    const size_t blank = text.find(u' ');
    if (blank != std::u16string::npos) {
        const std::u16string head = Resolve(text.substr(0, blank), baseFolder);
        if (IsFile(head))
            return head;
    }
    return Resolve(text, baseFolder);
}

void SetStartFolder(const std::u16string& folder)
{
    StartFolder() = folder;
}

const std::u16string& GetStartFolder()
{
    return StartFolder();
}

} // namespace viewer
