/*
 * Loads the vertical skin scroll bars of the editor's lists: each function hands
 * LoadVerticalScrollSet a picture folder, seven file names and the shared corner colour.
 */
#include "lists/ListScrollSets.h"

#include "scroll/SkinScrollSet.h"

using namespace skin;

namespace editorlists {

SkinScrollImages HistoryScrollSet()
{
    // The names go by position: the two arrows, the background, the thumb's top, middle and
    // bottom, then its line. Swapped names put a picture on the wrong part.
    static constexpr VerticalScrollNames kNames { u"btn_layer_scroll_arrow_01.png", u"btn_layer_scroll_arrow_02.png",
        u"bg_layer_scroll_01.png", u"btn_layer_scroll_t_01.png", u"btn_layer_scroll_m_01.png",
        u"btn_layer_scroll_b_01.png", u"btn_left_scroll_line_01.png" };
    return LoadVerticalScrollSet(u"/Assets/Images/Main/SkinScroll/Edit/ThumbList/history/", kNames, kListScrollCorner);
}

SkinScrollImages GridScrollSet()
{
    static constexpr VerticalScrollNames kNames { u"btn_left_scroll_arrow_01.png", u"btn_left_scroll_arrow_02.png",
        u"bg_left_scroll_01.png", u"btn_left_scroll_t_01.png", u"btn_left_scroll_m_01.png", u"btn_left_scroll_b_01.png",
        u"btn_left_scroll_line_01.png" };
    return LoadVerticalScrollSet(u"/Assets/Images/Main/SkinScroll/Edit/ThumbList/", kNames, kListScrollCorner);
}

SkinScrollImages BasketScrollSet()
{
    // Read from the same folder as the grid set, so file names alone keep the two apart.
    static constexpr VerticalScrollNames kNames { u"Up_Btn.png", u"Down_Btn.png", u"back.png", u"Thumb_Top.png",
        u"Thumb_Middle.png", u"Thumb_Bottom.png", u"Thumb_Line.png" };
    return LoadVerticalScrollSet(u"/Assets/Images/Main/SkinScroll/Edit/ThumbList/", kNames, kListScrollCorner);
}

} // namespace editorlists
