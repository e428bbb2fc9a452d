#pragma once

// The process-wide list of the show's photos and its current position (1-based). The render
// thread fills it when a show starts, the save flow moves the position; a lock keeps a reader
// on another thread from seeing a half-changed list.

#include <string>
#include <vector>

namespace viewer {

namespace slideshow {

// Whether the file name's extension is one a show plays (case ignored).
bool IsSlidePhotoFile(const std::u16string& path);
void ClearSlidePhotos();
// Appends the path when IsSlidePhotoFile holds it.
void AddSlidePhoto(const std::u16string& path);
int GetSlidePhotoCount();
int GetSlidePhotoIndex();
void SetSlidePhotoIndex(int index);
// The path of entry `position` (1-based); empty outside 1..count.
std::u16string GetSlidePhotoPath(int position);
// A copy of every path, for a thread that walks the list on its own.
std::vector<std::u16string> SnapshotSlidePhotos();

} // namespace slideshow

} // namespace viewer
