#pragma once

// An image button with a small picture before its text (the signature panel's position button
// shows the position's picture and name).

#include "buttons/CImageButton.h"

namespace editor::panels {

class CIconImageButton : public skin::CImageButton {
public:
    static constexpr int kIconLeft = 8;
    static constexpr int kIconGap = 6;

    BEGIN_MSG_MAP(CIconImageButton)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
    CHAIN_MSG_MAP(skin::CImageButton)
    END_MSG_MAP()

    // The picture is the package's (not owned); null shows the text alone at `textLeft`.
    void SetIcon(CImage* icon, int textLeft = kIconLeft);
    CImage* Icon() const { return m_icon; }

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);

    CImage* m_icon { nullptr };
};

} // namespace editor::panels
