#pragma once

// The editor's background thumbnail loader is the viewer's CZPCacheManager run with the
// editor's options: its cache in the data folder "Edit", thumbnails composed into the lists'
// cells, and a cache grown past the limit wiped whole at exit. The lists ask it for the small
// thumbnails of the whole folder and the large ones around what they show.

#include "suitelists/CZPCacheManager.h"

namespace content { class CZPFolder; }

namespace editorlists {

inline constexpr char16_t kEditCacheFolder[] = u"Edit";

suitelists::CZPCacheManager::Options EditorLoaderOptions();

// What a list asks for: small thumbnails (queue 1) for the whole folder, large ones (queue 3)
// for the visible items widened by max(20, twice the visible span) on each side.
struct EditRequests {
    suitelists::CZPCacheManager::Range small;
    suitelists::CZPCacheManager::Range large;
};
// `count` items, `visibleFirst`..`visibleLast` on screen. An empty folder or no visible item
// asks for nothing (both ranges unused).
EditRequests MakeEditRequests(int count, int visibleFirst, int visibleLast);
// Hands both requests of a list to the loader.
void RequestVisible(suitelists::CZPCacheManager& loader, content::CZPFolder* folder, int count, int visibleFirst, int visibleLast, int force);

// The process's loader, made on first use: its cache folder is opened and, when that worked,
// the worker started in compose mode. Null when the cache folder can be neither found nor made
// (the lists then show no thumbnails from it).
suitelists::CZPCacheManager* GetThumbnailLoader();
// At exit, after the lists are gone: stops the worker, saves and trims the cache, frees it.
void DestroyThumbnailLoader();

} // namespace editorlists
