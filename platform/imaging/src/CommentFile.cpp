// All comments of a file in one read: a save asks for every id of the file it replaces, and
// reading the file once per id would read a large photo hundreds of times.

#include <algorithm>

#include "Codec.h"
#include "ltfil.h"

int LtReadFileComments(const char16_t* path, int firstId, int endId, std::vector<LTCOMMENT>& comments)
{
    comments.clear();
    std::vector<uint8_t> bytes;
    const int r = imaging::ReadFileBytes(path, &bytes);
    if (r != LT_SUCCESS)
        return r;
    if (bytes.empty())
        return 0;
    firstId = std::max(firstId, 0);
    endId = std::min(endId, CMNT_LAST);
    // Most comments are short: one read into a scratch buffer usually gives the whole value.
    std::vector<uint8_t> scratch(4096);
    for (int id = firstId; id < endId; ++id) {
        int n = LtReadMemoryComment(bytes.data(), id, scratch.data(), uint32_t(scratch.size()), bytes.size());
        if (n <= 0)
            continue;
        LTCOMMENT comment;
        comment.Id = id;
        if (size_t(n) < scratch.size()) {
            comment.Data.assign(scratch.begin(), scratch.begin() + n);
        } else {
            const int size = LtReadMemoryComment(bytes.data(), id, nullptr, 0, bytes.size());
            if (size <= 0)
                break;
            comment.Data.assign(size_t(size), 0);
            n = LtReadMemoryComment(bytes.data(), id, comment.Data.data(), uint32_t(size), bytes.size());
            if (n != size)
                break;
        }
        comments.push_back(std::move(comment));
    }
    return int(comments.size());
}
