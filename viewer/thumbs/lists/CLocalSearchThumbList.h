#pragma once

// Lists of photos that are a stored collection of paths rather than one folder: the important
// photos and the recently viewed ones. The list builds a folder of its own from the paths
// (the "SearchFolders" folder of the product's data folder) and shows it as the local list
// shows a folder; the folder announced by the folder tree stays the list's current folder.

#include "thumbs/lists/CThumbList.h"

#include <functional>
#include <string>
#include <vector>

namespace content { class ContentManager; }

namespace viewer {

// Where a collection's paths come from (the favourites and recent-list databases). Until one
// is installed a collection is empty and its list shows its empty picture.
using CollectionSource = std::function<std::vector<std::u16string>()>;
void SetCollectionSource(int listId, CollectionSource source);

class CLocalSearchThumbList : public CThumbList {
public:
    CLocalSearchThumbList(int listId, std::u16string collectionName, int emptyImage);

    void SetContentManager(content::ContentManager* manager) { m_contents = manager; }
    const std::u16string& GetCollectionName() const { return m_name; }
    // The folder the collection's photos are gathered in (made when missing).
    std::u16string GetCollectionFolderPath() const;

    content::ContentRefPtr<content::CZPFolder> GetCurrentFolder() override { return m_announced; }
    content::FolderRef GetShownFolder() override { return m_folder; }
    // Rebuilds the collection; a folder given becomes the current folder.
    void OpenFolder(content::CZPFolder* folder) override;
    // Reads the collection's rows again: the photos still selected stay selected, the scroll
    // position stays where the rows allow.
    void ReloadCollection() override;

protected:
    virtual std::vector<std::u16string> CollectPaths();
    // A star clicked in the important list: the photo may have left the collection.
    void OnCellButtonClicked(int command) override;

private:
    // Both folders hold contents of the same paths in the same order.
    static bool SameContents(content::CZPFolder* shown, content::CZPFolder* built);

    std::u16string m_name;
    int m_emptyImage;
    content::ContentManager* m_contents { nullptr };
    content::FolderRef m_announced;
};

class CLocalImportantThumbList : public CLocalSearchThumbList {
public:
    static constexpr int kEmptyImage = 9;
    CLocalImportantThumbList()
        : CLocalSearchThumbList(kListImportant, u"Important", kEmptyImage)
    {
    }
};

class CLocalRecentThumbList : public CLocalSearchThumbList {
public:
    static constexpr int kEmptyImage = 15;
    CLocalRecentThumbList()
        : CLocalSearchThumbList(kListRecent, u"Recent", kEmptyImage)
    {
    }
};

} // namespace viewer
