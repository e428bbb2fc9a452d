/*
 * Walks the entries of one folder through a Win32 search handle kept in the caller's FileFinder.
 * FileFinderFirst opens the search and loads the first entry, FileFinderNext moves on, and the
 * query functions read whatever entry was loaded last. The handle stays open after the last entry
 * until FileFinderClose, a new First or Init, or the destructor releases it.
 */
#include "common/files/FileFinder.h"

#include "files/LongPathForm.h"

#include "winstring.h"

namespace common {

FileFinder::~FileFinder()
{
    FileFinderClose(this);
}

void FileFinderInit(FileFinder* finder)
{
    // Close reads m_search, so the finder must already be a constructed object, not raw memory.
    FileFinderClose(finder);
    finder->m_data = {};
    finder->m_name.clear();
}

BOOL FileFinderFirst(FileFinder* finder, LPCWSTR folder)
{
    FileFinderClose(finder);
    // A null, empty or relative folder has no long form and is refused here. C:\Data becomes
    // \\?\C:\Data and then gets the search pattern.
    std::u16string pattern = LongPathForm(folder ? folder : u"");
    if (pattern.empty()) {
        SetLastError(ERROR_BAD_PATHNAME);
        return FALSE;
    }
    pattern += u"\\*.*";
    finder->m_search = FindFirstFileW(pattern.c_str(), &finder->m_data);
    if (finder->m_search == INVALID_HANDLE_VALUE)
        return FALSE;
    finder->m_name = finder->m_data.cFileName;
    return TRUE;
}

BOOL FileFinderNext(FileFinder* finder)
{
    if (finder->m_search == INVALID_HANDLE_VALUE)
        return FALSE;
    const BOOL result = FindNextFileW(finder->m_search, &finder->m_data);
    if (result)
        finder->m_name = finder->m_data.cFileName;
    return result;
}

LPCWSTR FileFinderGetName(const FileFinder* finder)
{
    return finder->m_name.c_str();
}

void FileFinderClose(FileFinder* finder)
{
    if (finder->m_search != INVALID_HANDLE_VALUE) {
        FindClose(finder->m_search);
        // Resetting the handle makes a second Close harmless and lets FileFinderNext see that no
        // search is open.
        finder->m_search = INVALID_HANDLE_VALUE;
    }
}

BOOL FileFinderIsDirectory(const FileFinder* finder)
{
    return (finder->m_data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? TRUE : FALSE;
}

BOOL FileFinderIsDots(const FileFinder* finder)
{
    if (!FileFinderIsDirectory(finder))
        return FALSE;
    const WCHAR* name = finder->m_data.cFileName;
    return wcscmp(name, u".") == 0 || wcscmp(name, u"..") == 0;
}

} // namespace common
