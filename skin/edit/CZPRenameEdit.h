#pragma once

// The in-place rename box of the thumbnail lists: it offers the name without its extension and,
// when editing ends, asks its target to rename the item to the typed name plus the old extension.

#include "atlwin.h"

#include <string>

namespace content { class IZPContentBase; }

namespace skin {

// The list side of a rename: returns its own result, which the edit passes back.
class ISkinRenameTarget {
public:
    virtual ~ISkinRenameTarget() = default;
    virtual int RenameItem(content::IZPContentBase* item, const std::u16string& newName) = 0;
};

// The click statistics the edit reports a cancelled rename to (window kind, entry); none by
// default, then nothing is reported.
using SkinClickStatisticSink = void (*)(int windowKind, int entry);
void SetSkinClickStatisticSink(SkinClickStatisticSink sink);

class CZPRenameEdit : public CWindowImpl<CZPRenameEdit> {
public:
    DECLARE_WND_SUPERCLASS(u"SkinRenameEdit", u"EDIT")

    static constexpr int kMaxName = 520;
    static constexpr int kCancelWindowKind = 10;
    static constexpr int kCancelEntry = 11;

    BEGIN_MSG_MAP(CZPRenameEdit)
    MESSAGE_HANDLER(WM_CHAR, OnChar)
    MESSAGE_HANDLER(WM_PASTE, OnPaste)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
    MESSAGE_HANDLER(OCM_COMMAND, OnReflectedCommand)
    MESSAGE_HANDLER(WM_CTLCOLOREDIT, OnCtlColor)
    MESSAGE_HANDLER(OCM_CTLCOLOREDIT, OnCtlColor)
    END_MSG_MAP()

    CZPRenameEdit() = default;
    ~CZPRenameEdit() override;

    void SetRenameTarget(ISkinRenameTarget* target) { m_target = target; }
    void SetListener(ISkinRenameTarget* target) { m_target = target; }
    void BeginRename(content::IZPContentBase* item, const RECT& rect);
    // The target's result, or 0 when nothing was renamed (unchanged or unusable name).
    int Commit();
    int EndRename() { return Commit(); }
    void Cancel();
    bool IsEditing() const { return m_editing; }
    const std::u16string& OldExtension() const { return m_extension; }

private:
    LRESULT OnChar(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaste(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnReflectedCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCtlColor(UINT, WPARAM, LPARAM, BOOL&);
    void Drop();

    content::IZPContentBase* m_item { nullptr }; // counted
    ISkinRenameTarget* m_target { nullptr };
    bool m_editing { false };
    bool m_committing { false };
    std::u16string m_extension;
    HBRUSH m_brush { nullptr };
};

} // namespace skin
