#pragma once

// The photos an editable list shows, gathered into a folder object of "EditFolder" in the data
// folder (the photos themselves stay where they are): what the basket list and the photo strip
// build their cells from.

#include "lists/sync/CThumbListSyncMgr.h"

#include "content/folders/ContentRefPtr.h"

#include <string>
#include <vector>

namespace content { class CZPFolder; }
namespace content { class CZPPhotoContent; }

namespace editorlists {

// The folder the edit set is gathered into.
std::u16string EditFolderPath();
// Makes the folder (and its parents) when it is missing; an editable list does so when made.
void EnsureEditFolder();

// Reads the photo's size, depth and pages from its file's header when it has none yet (the
// cells draw a photo's thumbnail once its size is known).
void LoadImageInfo(content::CZPPhotoContent* photo, const std::u16string& path);

struct EditFolderContents {
    content::ContentRefPtr<content::CZPFolder> folder;
    // Per content, in the folder's order: the set's path, its state, whether it lies in the
    // cloud drive's cache.
    std::vector<std::u16string> paths;
    std::vector<int> states;
    std::vector<char> cloud;
};

// The listed entries whose file is there, as photo contents of a new folder object; no folder
// when the edit folder is missing.
EditFolderContents GatherEditFolder(const std::vector<EditEntry>& listed);

} // namespace editorlists
