/*
 * Holds the thumbnail list's pictures, indexed by number, in a GDI+ and a CImage form, together
 * with three icon lists. Load fetches both forms from the package. When the package closes, the
 * listener drops the pointers, and the next GetInstance fetches them again if they had been
 * loaded.
 */
#include "suitelists/CThumbImageCache.h"

#include "xamlui/ZipManager.h"

namespace suitelists {

namespace {

// The position in this table is the index that PathOf, GetImage and GetCImage take, so moving a
// row changes which picture the callers get. A new row needs a matching kImageCount.
constexpr LPCWSTR kPaths[CThumbImageCache::kImageCount] = {
    u"/Assets/Images/Main/ThumnailList/Folder_Top_Left.png",
    u"/Assets/Images/Main/ThumnailList/Folder_Top_Middle.png",
    u"/Assets/Images/Main/ThumnailList/Folder_Top_Right.png",
    u"/Assets/Images/Main/ThumnailList/Folder_Bottom_Left.png",
    u"/Assets/Images/Main/ThumnailList/Folder_Bottom_Middle.png",
    u"/Assets/Images/Main/ThumnailList/Folder_Bottom_Right.png",
    u"/Assets/Images/Main/FolderList/img_right_noimage.png",
    u"/Assets/Images/Main/Background/img_inforight_folder_01.png",
    u"/Assets/Images/Main/Background/img_inforight_folder_02.png",
    u"/Assets/Images/Main/ThumnailList/img_Important_Noimage.png",
    u"/Assets/Images/Main/ThumnailList/btn_right_arrow.png",
    u"/Assets/Images/Main/FolderList/Extend.png",
    u"/Assets/Images/Main/FolderList/UnExtend.png",
    u"/Assets/Images/Main/FolderList/bg_right_title.png",
    u"/Assets/Images/Main/FolderList/bg_right_title_02.png",
    u"/Assets/Images/Main/ThumnailList/img_Recent_Noimage.png",
    u"/Assets/Images/Main/ThumnailList/btn_body_option_01.png",
    u"/Assets/Images/Main/ThumnailList/btn_body_dellete_01.png",
    u"/Assets/Images/Main/ThumnailList/btn_body_edit_01.png",
    u"/Assets/Images/Main/ThumnailList/btn_body_rotate_01.png",
    u"/Assets/Images/Main/ThumnailList/btn_body_rotate_02.png",
    u"/Assets/Images/Main/ThumnailList/btn_body_star_01.png",
    u"/Assets/Images/Main/ThumnailList/btn_body_star_02.png",
    u"/Assets/Images/Main/ThumnailList/img_editing_01.png",
    u"/Assets/Images/Main/ThumnailList/img_left_edit_01.png",
    u"/Assets/Images/Main/ThumnailList/img_edit_noimage_01.png",
    u"/Assets/Images/Main/ThumnailList/btn_left_close_01.png",
    u"/Assets/Images/editor/sidebar/top_area/bg_layer_over_01.png",
    u"/Assets/Images/editor/sidebar/top_area/btn_layer_info_01.png",
    u"/Assets/Images/editor/sidebar/top_area/btn_layer_delete_01.png",
    u"/Assets/Images/Config/Img/btn_layer_check_off.png",
    u"/Assets/Images/Config/Img/btn_layer_check_on.png",
    u"/Assets/Images/Config/Img/btn_layer_check_dim.png",
    u"/Assets/Images/Main/ThumnailList/img_list_stovia_sm_02.png",
    u"/Assets/Images/Main/ThumnailList/img_list_stovia_big_01.png",
    u"/Assets/Images/Main/Tif/img_TIFF_box_left_01.png",
    u"/Assets/Images/Main/Tif/img_TIFF_box_center_01.png",
    u"/Assets/Images/Main/Tif/img_TIFF_box_right_01.png",
};

} // namespace

// Does not load on first use: until someone calls Load, the getters return null. Only a cache that
// was loaded when the package closed is filled again here. Callers should fetch the instance anew
// rather than keep a reference, or this reload is skipped.
CThumbImageCache& CThumbImageCache::GetInstance()
{
    static CThumbImageCache instance;
    // Pictures dropped by a package close are read again from the package open now.
    if (instance.m_reload)
        instance.Load();
    return instance;
}

CThumbImageCache::CThumbImageCache()
    : m_packageListener(XamlUi::ZipManager::AddPackageClosedListener([this] {
        // Read first, because Unload clears both m_loaded and m_reload; for the same reason
        // m_reload is set after it.
        const bool wasLoaded = m_loaded;
        Unload();
        m_reload = wasLoaded;
    }))
{
}

// The listener captured this, so it must be removed before the object goes.
CThumbImageCache::~CThumbImageCache()
{
    XamlUi::ZipManager::RemovePackageClosedListener(m_packageListener);
}

LPCWSTR CThumbImageCache::PathOf(int index)
{
    return index >= 0 && index < kImageCount ? kPaths[index] : nullptr;
}

// Does nothing while the pictures are loaded, so repeated calls cost little.
void CThumbImageCache::Load()
{
    if (m_loaded)
        return;
    XamlUi::ZipManager* package = XamlUi::ZipManager::GetInstance();
    for (int i = 0; i < kImageCount; ++i)
        m_images[i] = package->GetImage(kPaths[i]);
    for (int i = 0; i < kImageCount; ++i)
        m_cimages[i] = package->GetCImage(kPaths[i]);
    m_loaded = true;
    m_reload = false;
}

// Drops the pointers without deleting the pictures. Pointers obtained from the getters earlier
// should not be used after a package close.
void CThumbImageCache::Unload()
{
    m_images.clear();
    m_cimages.clear();
    m_loaded = false;
    m_reload = false;
    // Goes up on each unload, so a generation number remembered from before no longer matches and
    // shows that the pictures have changed.
    ++m_skinGeneration;
}

// Returns null for an unknown index and also while nothing is loaded.
Gdiplus::Image* CThumbImageCache::GetImage(int index) const
{
    const auto it = m_images.find(index);
    return it == m_images.end() ? nullptr : it->second;
}

ATL::CImage* CThumbImageCache::GetCImage(int index) const
{
    const auto it = m_cimages.find(index);
    return it == m_cimages.end() ? nullptr : it->second;
}

// Takes over the three lists. Unload leaves them alone, so they outlast a change of package.
void CThumbImageCache::SetIconLists(IconList small, IconList large, IconList shell)
{
    m_small = std::move(small);
    m_large = std::move(large);
    m_shell = std::move(shell);
}

} // namespace suitelists
