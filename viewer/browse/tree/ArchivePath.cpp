/*
 * Walks a path component by component and returns the shortest prefix that is an archive on disk,
 * trying the cheap test on the name before it touches the file.
 */
#include "browse/tree/ArchivePath.h"
#include "browse/panes/PaneHelpers.h"

#include "content/folders/CSupportFileFormat.h"
#include "fileapi.h"

namespace viewer {

using namespace content;

namespace {

bool IsRegularFile(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

std::u16string FindArchiveInPath(const std::u16string& path)
{
    CSupportFileFormat& formats = GetSupportFileFormat();
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && IsPathSeparator(path[i]))
            ++i;
        const size_t start = i;
        while (i < path.size() && !IsPathSeparator(path[i]))
            ++i;
        if (i == start)
            break;
        const std::u16string name = path.substr(start, i - start);
        if (!formats.IsArchiveFile(name.c_str(), FALSE))
            continue;
        const std::u16string prefix = path.substr(0, i);
        // A folder named like an archive fails here and the walk goes on: with a folder x.zip,
        // /a/x.zip/b.zip gives /a/x.zip/b.zip, not /a/x.zip.
        if (IsRegularFile(prefix) && formats.IsArchiveFile(prefix.c_str(), TRUE))
            return prefix;
    }
    return {};
}

} // namespace viewer
