#pragma once

// Settings page 0, "General": the file manager's context-menu entry, automatic updates, the
// question before an edited photo is saved, the viewer as default for every type, the
// default-viewer prompt at start, and the slideshow's background music (a built-in piece or
// a file of the user's own).

#include "dialogs/pages/PageDocument.h"

#include <vector>

namespace viewer {

class CDlgEnv;

} // namespace viewer

namespace common { class CZPRegData; }
namespace XamlUi {
class ComboBox;
class TextBox;
} // namespace XamlUi

namespace viewer {

class CDlgEnvGeneral {
public:
    virtual ~CDlgEnvGeneral() = default;

    void Init(HWND area, common::CZPRegData* store, CDlgEnv* dialog);
    void Load();
    BOOL Save();
    void Reset();
    void SetDefaultViewerBox(bool checked);

    bool HasValues() const { return m_hasValues; }
    int GetMusicKind() const { return m_musicKind; }
    PageDocument& Document() { return m_page; }

    // The built-in music names of a folder: "*.mp3" files of nonzero size, without their
    // extension, in code-unit order.
    static std::vector<std::u16string> BuiltInMusicNames(const std::u16string& folder);
    // The entry the stored name selects: the last equal one ignoring case, else the first.
    static int MusicIndexOf(const std::vector<std::u16string>& names, const std::u16string& stored);

private:
    void OnRightClickView(XamlUi::FrameworkElement*, XamlUi::EventArgs*);
    void OnAutoUpdate(XamlUi::FrameworkElement*, XamlUi::EventArgs*);
    void OnConfirmChangeImage(XamlUi::FrameworkElement*, XamlUi::EventArgs*);
    void OnDefaultViewer(XamlUi::FrameworkElement*, XamlUi::EventArgs*);
    void OnAlertDefaultViewer(XamlUi::FrameworkElement*, XamlUi::EventArgs*);
    void OnDefaultMusic(XamlUi::FrameworkElement*, XamlUi::EventArgs*);
    void OnMyPcMusic(XamlUi::FrameworkElement*, XamlUi::EventArgs*);
    void OnFileSearch(XamlUi::FrameworkElement*, XamlUi::EventArgs*);

    common::CZPRegData* m_store { nullptr };
    CDlgEnv* m_dialog { nullptr };
    int m_musicKind { 1 };
    PageDocument m_page;
    bool m_hasValues { false };

    XamlUiEx::CheckBoxEx* m_cbRightClickView { nullptr };
    XamlUiEx::CheckBoxEx* m_cbAutoUpdate { nullptr };
    XamlUiEx::CheckBoxEx* m_cbConfirmChangeImage { nullptr };
    XamlUiEx::CheckBoxEx* m_cbDefaultViewer { nullptr };
    XamlUiEx::CheckBoxEx* m_cbAlertDefaultViewer { nullptr };
    XamlUiEx::RadioButtonEx* m_rbDefaultMusic { nullptr };
    XamlUi::ComboBox* m_cbDefaultMusic { nullptr };
    XamlUiEx::RadioButtonEx* m_rbMyPcMusic { nullptr };
    XamlUi::TextBox* m_tbBackMusicFileName { nullptr };
};

} // namespace viewer
