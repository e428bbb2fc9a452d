/*
 * Opens music files by path and hands out the item that plays them. Create compares the extension
 * without regard to case, builds the matching item, which opens its own MusicFile, and drops it
 * again when its IsOpen answers 0. On a file that did not open, Read gives 0 and Seek gives false.
 */
#include "slideshow/music/CMediaItem.h"

#include "slideshow/music/CMp3FileItem.h"
#include "slideshow/music/CWaveFileItem.h"

#include "shlwapi.h"
#include "winstring.h"
#include "winutf.h"

namespace viewer {

namespace slideshow {

MusicFile::MusicFile(const std::u16string& path)
{
    if (path.empty())
        return;
    m_file = std::fopen(win32::ToUtf8(path).c_str(), "rb");
    // The size is found by seeking to the end, so the position has to go back to 0 before the
    // first Read. If that seek fails, the size stays 0.
    if (m_file && std::fseek(m_file, 0, SEEK_END) == 0) {
        m_size = ftello(m_file);
        std::fseek(m_file, 0, SEEK_SET);
    }
}

MusicFile::~MusicFile()
{
    if (m_file)
        std::fclose(m_file);
}

size_t MusicFile::Read(void* buffer, size_t length)
{
    return m_file ? std::fread(buffer, 1, length, m_file) : 0;
}

bool MusicFile::Seek(int64_t offset)
{
    return m_file && fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

CMediaItemFactory& CMediaItemFactory::GetInstance()
{
    static CMediaItemFactory factory;
    return factory;
}

std::unique_ptr<CMediaItem> CMediaItemFactory::Create(const std::u16string& path)
{
    const char16_t* ext = PathFindExtensionW(path.c_str());
    std::unique_ptr<CMediaItem> item;
    if (_wcsicmp(ext, u".WAV") == 0)
        item = std::make_unique<CWaveFileItem>(path);
    else if (_wcsicmp(ext, u".MP3") == 0)
        item = std::make_unique<CMp3FileItem>(path);
    if (item && !item->IsOpen())
        item.reset();
    return item;
}

} // namespace slideshow

} // namespace viewer
