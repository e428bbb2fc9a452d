/*
 * Declares the page object that holds the view options between the settings store and the
 * controls. Init must come first, then Load or Reset, and Save does nothing until one of those has
 * filled the page.
 */
#pragma once

// Settings page 1, "View": automatic rotation, rounded thumbnails, the thumbnail navigator,
// the minimap options, the image correction at the zoom steps and the thumbnail stamp while
// loading.

#include "dialogs/pages/PageDocument.h"

namespace viewer {

class CDlgEnv;

} // namespace viewer

namespace common { class CZPRegData; }

namespace viewer {

// Keeps plain pointers to the store, the dialog and the controls and deletes none of them. The
// control pointers come from m_page and stay null when the markup lacks the element.
class CDlgEnvSetview {
public:
    virtual ~CDlgEnvSetview() = default;

    void Init(HWND area, common::CZPRegData* store, CDlgEnv* dialog);
    void Load();
    void Save();
    // Shows the defaults; they reach the store with OK or Apply.
    void Reset();

    bool HasValues() const { return m_hasValues; }
    int GetCorrection() const { return m_correction; }
    PageDocument& Document() { return m_page; }

private:
    // Updates the radio buttons without touching m_correction; ChooseCorrection does the reverse.
    void ShowCorrection(int choice);
    void ChooseCorrection(int choice);
    void OnMiniMapHide(XamlUi::FrameworkElement*, XamlUi::EventArgs*);
    void OnAutoRotate(XamlUi::FrameworkElement*, XamlUi::EventArgs*);
    void OnThumbRound(XamlUi::FrameworkElement*, XamlUi::EventArgs*);
    void OnMiniMapFocus(XamlUi::FrameworkElement*, XamlUi::EventArgs*);
    void OnMiniMapFocusHold(XamlUi::FrameworkElement*, XamlUi::EventArgs*);
    void OnUseMinimapCursor(XamlUi::FrameworkElement*, XamlUi::EventArgs*);
    void OnPlainBox(XamlUi::FrameworkElement*, XamlUi::EventArgs*);
    void OnNoRevise(XamlUi::FrameworkElement*, XamlUi::EventArgs*);
    void OnNoReviseLabel(XamlUi::FrameworkElement*, XamlUi::EventArgs*);
    void OnReviseOnly(XamlUi::FrameworkElement*, XamlUi::EventArgs*);
    void OnReviseAndClear(XamlUi::FrameworkElement*, XamlUi::EventArgs*);

    common::CZPRegData* m_store { nullptr };
    CDlgEnv* m_dialog { nullptr };
    // 0 for none, 1 for correction only, 2 for correction with sharpening. Save writes this member
    // and does not read the radio buttons.
    int m_correction { 1 };
    PageDocument m_page;
    // Set by Load and Reset, and required by Save.
    bool m_hasValues { false };

    XamlUiEx::CheckBoxEx* m_cbAutoRotate { nullptr };
    XamlUiEx::CheckBoxEx* m_cbThumbRound { nullptr };
    XamlUiEx::CheckBoxEx* m_cbShowThumbNail { nullptr };
    XamlUiEx::CheckBoxEx* m_cbMiniMapFocus { nullptr };
    XamlUiEx::CheckBoxEx* m_cbMiniMapHide { nullptr };
    XamlUiEx::CheckBoxEx* m_cbMiniMapFocusHold { nullptr };
    XamlUiEx::CheckBoxEx* m_cbUseMinimapCursor { nullptr };
    XamlUiEx::CheckBoxEx* m_cbUseThumbNailStamp { nullptr };
    XamlUiEx::RadioButtonEx* m_rbNoRevise { nullptr };
    XamlUiEx::RadioButtonEx* m_rbReviseOnly { nullptr };
    XamlUiEx::RadioButtonEx* m_rbReviseAndClear { nullptr };
};

} // namespace viewer
