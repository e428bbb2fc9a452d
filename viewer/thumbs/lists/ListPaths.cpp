/*
 * Turns content paths into UTF-8 with '/' separators and cuts a path back to its parent.
 */
#include "thumbs/lists/ListPaths.h"

#include "content/folders/IZPContentBase.h"

namespace viewer {

using namespace content;

std::string NativePathUtf8(const std::u16string& path)
{
    std::string text = win32::ToUtf8(path);
    for (char& ch : text) {
        if (ch == '\\')
            ch = '/';
    }
    return text;
}

std::string ContentPathUtf8(IZPContentBase* content)
{
    if (!content || !content->GetName())
        return {};
    // Built from its parts: the content's own buffer form would cut long paths.
    std::string parent = NativePathUtf8(content->GetParentPath());
    const std::string name = win32::ToUtf8(content->GetName());
    if (parent.empty())
        return name;
    // A parent of "/" already ends in the separator and takes no second one.
    if (parent.back() != '/')
        parent += '/';
    return parent + name;
}

// "a.jpg" gives ".", "/a.jpg" gives "/" and "/a/b" gives "/a".
std::string ParentOfUtf8(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace viewer
