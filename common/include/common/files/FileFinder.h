#pragma once

// Lists the entries of one folder through the long-path form of its name. The folder is
// given without a trailing separator. The search is closed by FileFinderClose or, at the
// latest, with the enumerator.

#include "fileapi.h"
#include "wintypes.h"

#include <string>

namespace common {

class FileFinder {
public:
    FileFinder() = default;
    FileFinder(const FileFinder&) = delete;
    FileFinder& operator=(const FileFinder&) = delete;
    ~FileFinder();

private:
    friend void FileFinderInit(FileFinder* finder);
    friend BOOL FileFinderFirst(FileFinder* finder, LPCWSTR folder);
    friend BOOL FileFinderNext(FileFinder* finder);
    friend LPCWSTR FileFinderGetName(const FileFinder* finder);
    friend void FileFinderClose(FileFinder* finder);
    friend BOOL FileFinderIsDirectory(const FileFinder* finder);
    friend BOOL FileFinderIsDots(const FileFinder* finder);

    HANDLE m_search { INVALID_HANDLE_VALUE };
    WIN32_FIND_DATAW m_data {};
    std::u16string m_name;
};

void FileFinderInit(FileFinder* finder);
// 1 with the first entry current; 0 when the folder cannot be listed (or is relative).
BOOL FileFinderFirst(FileFinder* finder, LPCWSTR folder);
// Non-zero while there are entries.
BOOL FileFinderNext(FileFinder* finder);
// The current entry's bare name.
LPCWSTR FileFinderGetName(const FileFinder* finder);
void FileFinderClose(FileFinder* finder);
BOOL FileFinderIsDirectory(const FileFinder* finder);
// A directory named "." or "..".
BOOL FileFinderIsDots(const FileFinder* finder);

} // namespace common
