#pragma once

// A tab-shaped push button: left cap, stretched middle and right cap of the selected or the
// unselected face, with an icon centred over them, every strip at the frame of the state.

#include "Grafolo.h"
#include "SkinPaint.h"
#include "atlctrlx.h"
#include "atlimage.h"

namespace skin {

class CSkinTabButton : public CBitmapButtonImpl<CSkinTabButton> {
public:
    using Base = CBitmapButtonImpl<CSkinTabButton>;
    enum List { SelectedLeft, SelectedMiddle, SelectedRight, Left, Middle, Right, Icon, kLists };

    BEGIN_MSG_MAP(CSkinTabButton)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    CHAIN_MSG_MAP(Base)
    END_MSG_MAP()

    void SetImage(CImage* image, const GUID& format, int frames, int list);
    void SetSelected(int selected);
    int GetSelected() const { return m_selected; }
    void CreateBackgroundDC(HDC parentBuffer);
    int CurrentFrame() const;
    void DoPaint(HDC dc);

private:
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);

    CBackgroundCopy m_background;
    int m_frames { 4 };
    CGDIPImageList m_lists[kLists];
    int m_selected { 0 };
};

} // namespace skin
