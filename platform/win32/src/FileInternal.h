#pragma once

// Shared by the file sources of the kernel layer only.

#include "fileapi.h"

#include <string>
#include <string_view>
#include <sys/stat.h>

namespace win32::file {

// What Windows reports for a name: attributes, times and size.
struct NodeInfo {
    DWORD attributes { 0 };
    FILETIME creation {};
    FILETIME lastAccess {};
    FILETIME lastWrite {};
    uint64_t size { 0 };
    bool isDirectory { false };
};

// A native name as UTF-16. Bytes that are not UTF-8 (Linux allows any) become U+DC80..U+DCFF
// and a `\` of the name U+DC5C, which NativePath turns back into the same bytes, so a listed
// name can always be opened (a plain `\` is a separator to NativePath).
std::u16string WideFromNative(std::string_view native);

// The Win32 code for a failed call on a path: a missing name is ERROR_FILE_NOT_FOUND when its
// folder exists and ERROR_PATH_NOT_FOUND when it does not.
DWORD ErrorForPath(int err, const std::string& path);

// Fills the info of the name (following links); sets errno and returns false on failure.
bool QueryNode(const std::string& path, NodeInfo& info);
// The same for an entry of an open folder.
bool QueryNodeAt(int dirFd, const std::string& name, NodeInfo& info);
bool QueryNodeFd(int fd, const std::string& name, NodeInfo& info);

// Windows attributes of a node with this mode and owner and last path component.
DWORD AttributesOf(mode_t mode, uid_t uid, gid_t gid, const std::string& name);
// Not writable for the calling user by the mode bits. Root counts as the owner, so that the
// read-only attribute means the same for every user (access(2) lets root write anything).
bool IsReadOnlyMode(mode_t mode, uid_t uid, gid_t gid);

// The last component of a native path ("" for "/").
std::string LastComponent(const std::string& path);

// Copies a result string into a caller's buffer by the usual rules: the length without the
// terminator when it fits, else the needed size with the terminator and the buffer untouched.
DWORD CopyOut(const std::u16string& text, LPWSTR buffer, DWORD bufferLength);

// True when some handle, in this process or another, holds the file open without sharing
// delete access. The path is native.
bool DeleteIsDenied(const std::string& path);

} // namespace win32::file
