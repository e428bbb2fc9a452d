#pragma once

// Settings page 2, "File types": one box per image type the viewer can open by default,
// checked when the viewer is that type's program. The boxes hold the user's wish; Commit
// hands it to the association list, which the dialog applies on OK or Apply.

#include "dialogs/pages/PageDocument.h"

#include <vector>

namespace viewer {

class CDlgEnv;

class CDlgEnvFiles {
public:
    static constexpr int kTypeCount = 26;

    virtual ~CDlgEnvFiles() = default;

    void Init(HWND area, CDlgEnv* dialog);
    // Boxes from the registered state; clears the changed flag and disables Apply.
    void Reload();
    // Boxes into the list's wish flags.
    void Commit();
    // Restoring the defaults: every box checked, then compared with the registered state.
    void CheckAllAndCompare();
    void CheckAll();
    void UncheckAll();
    bool AreAllChecked();
    void CompareWithAssociations();

    // True once the boxes show the registered state (or the defaults).
    bool HasValues() const { return m_hasValues; }
    PageDocument& Document() { return m_page; }
    XamlUiEx::CheckBoxEx* BoxAt(int index)
    {
        return index >= 0 && index < static_cast<int>(m_boxes.size()) ? m_boxes[index] : nullptr;
    }

private:
    void OnBoxChecked(XamlUi::FrameworkElement* sender, XamlUi::EventArgs* args);
    void OnAllSelect(XamlUi::FrameworkElement* sender, XamlUi::EventArgs* args);
    void OnAllCancel(XamlUi::FrameworkElement* sender, XamlUi::EventArgs* args);

    std::vector<XamlUiEx::CheckBoxEx*> m_boxes;
    CDlgEnv* m_dialog { nullptr };
    PageDocument m_page;
    bool m_hasValues { false };
};

} // namespace viewer
