/*
 * Keeps the photo paths and the position in one static object, and every access to them takes its
 * lock. Each call locks for itself, so a count and a path read one after the other may come from
 * different states of the list; readers get copies, never references into it.
 */
#include "slideshow/photos/SlidePhotoList.h"

#include "shlwapi.h"
#include "winstring.h"

#include <mutex>

namespace viewer {

namespace slideshow {
namespace {

constexpr const char16_t* kPhotoExtensions[] = { u".JPE", u".BMP", u".GIF", u".PNG", u".JPEG", u".Exif", u".TIFF",
    u".TIF", u".JPG", u".JFIF" };

struct PhotoList {
    std::mutex lock;
    std::vector<std::u16string> paths;
    int position { 1 };
};

PhotoList& List()
{
    static PhotoList list;
    return list;
}

} // namespace

bool IsSlidePhotoFile(const std::u16string& path)
{
    // Without an extension this points at the terminating null, which matches no entry. The dot is
    // part of the result, hence the dots in the table.
    const char16_t* ext = PathFindExtensionW(path.c_str());
    for (const char16_t* known : kPhotoExtensions)
        if (_wcsicmp(ext, known) == 0)
            return true;
    return false;
}

void ClearSlidePhotos()
{
    PhotoList& l = List();
    std::lock_guard<std::mutex> guard(l.lock);
    l.paths.clear();
    l.position = 1;
}

void AddSlidePhoto(const std::u16string& path)
{
    if (!IsSlidePhotoFile(path))
        return;
    PhotoList& l = List();
    std::lock_guard<std::mutex> guard(l.lock);
    l.paths.push_back(path);
}

int GetSlidePhotoCount()
{
    PhotoList& l = List();
    std::lock_guard<std::mutex> guard(l.lock);
    return static_cast<int>(l.paths.size());
}

int GetSlidePhotoIndex()
{
    PhotoList& l = List();
    std::lock_guard<std::mutex> guard(l.lock);
    return l.position;
}

void SetSlidePhotoIndex(int index)
{
    PhotoList& l = List();
    std::lock_guard<std::mutex> guard(l.lock);
    // Stored as given; those who walk the list keep it within 1..count.
    l.position = index;
}

std::u16string GetSlidePhotoPath(int position)
{
    PhotoList& l = List();
    std::lock_guard<std::mutex> guard(l.lock);
    if (position < 1 || position > static_cast<int>(l.paths.size()))
        return {};
    return l.paths[position - 1];
}

std::vector<std::u16string> SnapshotSlidePhotos()
{
    PhotoList& l = List();
    std::lock_guard<std::mutex> guard(l.lock);
    return l.paths;
}

} // namespace slideshow

} // namespace viewer
