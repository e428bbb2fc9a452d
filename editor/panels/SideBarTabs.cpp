/*
 * Fills each tab's group when the group asks for its items. An item gets an id, a title image, a
 * panel that is a member of the tab, and a flag for starting open, which is true for exactly one
 * item per tab.
 */
#include "SideBarTabs.h"

namespace editor::panels {

namespace {

constexpr char16_t kGroup[] = u"/Assets/Images/editor/sidebar/group/";

std::u16string Title(const char16_t* name) { return std::u16string(kGroup) + name; }

} // namespace

void TabComposition::CreateItems()
{
    AddPanel(0, Title(u"img_right_size_title_01.png"), resize, true);
    AddPanel(1, Title(u"btn_right_size_title_02.png"), crop, false);
    AddPanel(2, Title(u"btn_right_size_title_03.png"), rotate, false);
}

void TabDecorate::CreateItems()
{
    // Positions outside 0 to 2, such as the default -1, fall back to the sticker item. With 1 the
    // four flags become false, false, true, false.
    const bool fromToolbar = m_startItem >= 0 && m_startItem <= 2;
    AddPanel(500, Title(u"btn_right_sticker_title_01.png"), sticker, !fromToolbar);
    AddPanel(501, Title(u"btn_right_frame_title_01.png"), frame, fromToolbar && m_startItem == 0);
    AddPanel(502, u"/Assets/Images/editor/sidebar/figure/img_right_text_title_01.png", textAndShape,
        fromToolbar && m_startItem == 1);
    AddPanel(503, u"/Assets/Images/editor/sidebar/signing/btn_right_signature_title_01.png", signing,
        fromToolbar && m_startItem == 2);
}

void TabEffect::CreateItems() { AddPanel(0, Title(u"btn_right_filter_title_01.png"), filter, true); }

void TabRevise::CreateItems()
{
    AddPanel(0, Title(u"img_right_color_title_01.png"), hue, true);
    AddPanel(1, Title(u"img_right_color_title_02.png"), sharpness, false);
    AddPanel(2, Title(u"img_right_color_title_03.png"), redeye, false);
}

} // namespace editor::panels
