#pragma once

// What puts a signature stamp on a canvas, changes it and stamps it into the photo: the add,
// edit and apply actions (run through CWorkspace::RunAction), the stamping step recorded in the
// history under effect id 600, and its replay from a quick edit.

#include "Action/IWorkspaceAction.h"
#include "Effect/CBaseEffectFunction.h"
#include "Effect/CEffectItem.h"
#include "tools/signing/SigningProperty.h"
#include "wintypes.h"

#include <memory>
#include <string>

namespace editor {
class IToolShape;
}

namespace editor::tools {

class CSigningTool;

constexpr int kSigningEffectId = 600;
constexpr int kTextSignature = 100;
constexpr int kImageSignature = 101;

// The recorded step: where the stamp sat and what it was. Both numbers are mirrored in value
// slots 1 (anchor) and 2 (kind), which the history and quick-edit stores keep.
class SigningQuickEditProperty : public CEffectItem {
public:
    SigningQuickEditProperty();
    int GetAnchor() const { return m_anchor; }
    int GetKind() const { return m_kind; }
    void SetAnchor(int anchor);
    void SetKind(int kind);

    int Restore() override;
    // [{"int": anchor}, {"int": kind}]
    int WriteValue(Json::Value& array) const override;
    // "텍스트 서명, 하단 오른쪽" and the like.
    std::u16string ToText() const override;

private:
    int m_anchor { kLastAnchor };
    int m_kind { kTextSignature };
};

// Makes the stamp of a kind (100 text, 101 picture; any other makes none) for the canvas;
// running it hands the stamp to the canvas, where it becomes current.
class CSigningAddAction : public IWorkspaceAction {
public:
    CSigningAddAction(CWorkspace* workspace, int kind, std::shared_ptr<SigningProperty> property);
    ~CSigningAddAction() override;
    // The stamp made: owned by the action until it ran, then by the canvas.
    CSigningTool* GetTool() const { return m_tool; }
    void PerformAction(HistoryPtr& result, CWorkspace* workspace, const bool* record, const bool* redraw) override;

private:
    std::unique_ptr<CSigningTool> m_owned;
    CSigningTool* m_tool { nullptr };
};

// One change of the stamp on the canvas. Kinds: 0 the whole description, 1 face, 2 size, 3 bold,
// 4 underline, 5 italic, 6 strike-out, 7 text colour, 8 anchor. A null target is the canvas's
// signature stamp when the action runs; a target the canvas no longer holds, or that is not a
// stamp, is left alone.
class CSigningEditAction : public IWorkspaceAction {
public:
    static constexpr int kProperty = 0;
    static constexpr int kFontName = 1;
    static constexpr int kFontSize = 2;
    static constexpr int kBold = 3;
    static constexpr int kUnderline = 4;
    static constexpr int kItalic = 5;
    static constexpr int kStrikeOut = 6;
    static constexpr int kTextColour = 7;
    static constexpr int kAnchor = 8;

    CSigningEditAction(IToolShape* target, std::shared_ptr<SigningProperty> property);
    CSigningEditAction(int kind, const std::u16string& face, IToolShape* target);
    CSigningEditAction(int kind, float size, IToolShape* target);
    CSigningEditAction(int kind, bool flag, IToolShape* target);
    CSigningEditAction(int kind, COLORREF colour, IToolShape* target);
    CSigningEditAction(int kind, int anchor, IToolShape* target);
    void PerformAction(HistoryPtr& result, CWorkspace* workspace, const bool* record, const bool* redraw) override;

    // The stamp the action changes on that canvas, or null.
    CSigningTool* FindTarget(CWorkspace& workspace) const;
    int GetKind() const { return m_kind; }

private:
    IToolShape* m_target { nullptr };
    std::shared_ptr<SigningProperty> m_property;
    int m_kind { kProperty };
    COLORREF m_colour { 0xFFFFFF };
    bool m_flag { false };
    float m_size { 0.0f };
    std::u16string m_face;
    int m_anchor { 0 };
};

// Stamps the canvas's tools into the photo as one recorded step named "서명", then clears them;
// nothing without a tool on the canvas.
class CSigningApplyAction : public IWorkspaceAction {
public:
    CSigningApplyAction(int kind, int anchor)
        : m_kind(kind)
        , m_anchor(anchor)
    {
    }
    void PerformAction(HistoryPtr& result, CWorkspace* workspace, const bool* record, const bool* redraw) override;

private:
    int m_kind;
    int m_anchor;
};

// The stamping step: the flattened canvas (layers, then the tools in final form) replaces
// layer 0. Its name and text are its property's.
class CSigningEffect : public CStateEffectFunction {
public:
    CSigningEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property);
    std::u16string GetName() const override;
    std::u16string GetText() const override;
};

// The replay of a recorded stamp: a stamp of the recorded kind at the recorded anchor, made from
// the stored signature (text, or picture), stamped and taken off the canvas again.
class CSigningQuickEditEffect : public CSigningEffect {
public:
    using CSigningEffect::CSigningEffect;
    HistoryPtr Execute(CWorkspace* workspace, const bool* record, const bool* refresh) override;
};

// Makes id 600 known to the effect catalogue (its property and its replay); false takes it back.
void RegisterSigningEffects(bool on = true);

} // namespace editor::tools
