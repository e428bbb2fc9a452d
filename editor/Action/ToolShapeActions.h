#pragma once

// The edit actions that work through tool shapes: put crop frames, figures, text boxes and
// stickers on a canvas and change them (no history), and burn the canvas's shapes into the
// photo as one step (crop, figures, stickers, collage).

#include "Action/IWorkspaceAction.h"
#include "Effect/CBaseEffectFunction.h"
#include "Effect/Composition/GeometryEffects.h"
#include "wintypes.h"

#include <memory>
#include <string>

namespace editor {

class IFigureTool;
class ShapeProperty;
class TextProperty;

// The crop panel's steps: 0 new crop frame of the size, 1 fix or free the ratio, 2 and 3 size
// the frame (keeping the ratio from the width or the height), 4 crop to the frame.
class CCutAction : public IWorkspaceAction {
public:
    static constexpr int kAdd = 0;
    static constexpr int kRatio = 1;
    static constexpr int kSizeByWidth = 2;
    static constexpr int kSizeByHeight = 3;
    static constexpr int kApply = 4;

    void SetMode(int mode) { m_mode = mode; }
    void SetRatio(double ratio) { m_ratio = ratio; }
    void SetSize(int cx, int cy) { m_size = { cx, cy }; }
    void SetProperty(const CCutProperty& property) { m_property = property; }
    void PerformAction(HistoryPtr& result, CWorkspace* workspace, const bool* record, const bool* redraw) override;

private:
    int m_mode { kAdd };
    SIZE m_size {};
    double m_ratio { 0.0 };
    CCutProperty m_property;
};

// Makes the figure tool of a kind (0 to 17); the canvas takes it over when the action runs.
class CFigureAddAction : public IWorkspaceAction {
public:
    CFigureAddAction(int kind, CWorkspace* workspace, std::shared_ptr<TextProperty> text,
        std::shared_ptr<ShapeProperty> shape);
    ~CFigureAddAction() override;
    bool HasTool() const { return m_tool != nullptr; }
    void PerformAction(HistoryPtr& result, CWorkspace* workspace, const bool* record, const bool* redraw) override;

private:
    std::unique_ptr<IFigureTool> m_tool;
};

// One setting of the current figure, bubble or text tool.
class CFigureEditAction : public IWorkspaceAction {
public:
    static constexpr int kAttributes = 0;
    static constexpr int kFontFace = 1;
    static constexpr int kFontSize = 2;
    static constexpr int kBold = 3;
    static constexpr int kUnderline = 4;
    static constexpr int kItalic = 5;
    static constexpr int kStrikeout = 6;
    static constexpr int kTextColour = 7;
    static constexpr int kFillOn = 8;
    static constexpr int kFillColour = 9;
    static constexpr int kOutlineOn = 10;
    static constexpr int kOutlineColour = 11;
    static constexpr int kLineWidth = 12;
    static constexpr int kOpacity = 13;

    CFigureEditAction(std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape);
    CFigureEditAction(int kind, COLORREF colour);
    CFigureEditAction(int kind, int flag);
    CFigureEditAction(int kind, float number);
    CFigureEditAction(int kind, const std::u16string& text);
    void PerformAction(HistoryPtr& result, CWorkspace* workspace, const bool* record, const bool* redraw) override;

private:
    int m_kind { kAttributes };
    std::shared_ptr<TextProperty> m_textAttributes;
    std::shared_ptr<ShapeProperty> m_shapeAttributes;
    COLORREF m_colour { 0xFFFFFF };
    int m_flag { 0 };
    float m_number { 0.0f };
    std::u16string m_text;
};

class CFigureApplyAction : public IWorkspaceAction {
public:
    void PerformAction(HistoryPtr& result, CWorkspace* workspace, const bool* record, const bool* redraw) override;
};

// A sticker from a file, or from the asset package when no file has that path: a new sticker
// shape (add) or a new image for the current one.
class CStickerAddAction : public IWorkspaceAction {
public:
    void SetSticker(const std::u16string& path, bool add)
    {
        m_path = path;
        m_add = add;
    }
    void PerformAction(HistoryPtr& result, CWorkspace* workspace, const bool* record, const bool* redraw) override;

private:
    std::u16string m_path;
    bool m_add { true };
};

class CStickerApplyAction : public IWorkspaceAction {
public:
    void PerformAction(HistoryPtr& result, CWorkspace* workspace, const bool* record, const bool* redraw) override;
};

// Burns the collage's cells into the canvas, records the step and saves the result where the
// user chooses.
class CLayoutApplyAction : public IWorkspaceAction {
public:
    static constexpr char16_t kLayoutKey[] = u"Software\\Tessaly Corporation\\Glimmora\\Layout";
    static constexpr char16_t kLastSavePath[] = u"lastSavePath";
    static constexpr char16_t kShellFoldersKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    static constexpr char16_t kMyPictures[] = u"My Pictures";
    static constexpr int kJpegCode = 10;

    void PerformAction(HistoryPtr& result, CWorkspace* workspace, const bool* record, const bool* redraw) override;
    // Whether the last run wrote the collage file.
    bool WasSaved() const { return m_saved; }

    // The folder the save dialog opens in, ending in a separator.
    static std::u16string GetSaveFolder();
    // "layout Y-M-D.jpg" of the local date.
    static std::u16string MakeDefaultName(const SYSTEMTIME& date);
    static void SaveLastFolder(const std::u16string& path);
    // The dialog's filter: text and pattern pairs, double-zero-terminated.
    static std::u16string MakeFilter();
    // The dialog's filter index (1 to 5) for a file name's extension; 1 when none fits.
    static int FilterIndexForPath(const std::u16string& path);
    // The format code of a filter index (10 for an unknown one).
    static int FormatCodeForFilter(int index);
    // Writes the flattened canvas; false when nothing was written.
    static bool SaveImage(const std::u16string& path, CWorkspace& canvas, int formatCode);

private:
    bool m_saved { false };
};

// The burn-in step of the tool shapes: the flattened canvas (layers and shapes) replaces layer 0.
class CToolShapeEffect : public CStateEffectFunction {
public:
    CToolShapeEffect(CWorkspace* workspace, const std::u16string& name);
};

class CFigureEffect : public CToolShapeEffect {
public:
    explicit CFigureEffect(CWorkspace* workspace)
        : CToolShapeEffect(workspace, u"Figure Effect")
    {
    }
};

class CStickerEffect : public CToolShapeEffect {
public:
    explicit CStickerEffect(CWorkspace* workspace)
        : CToolShapeEffect(workspace, u"Sticker Effect")
    {
    }
};

class CLayoutEffect : public CToolShapeEffect {
public:
    explicit CLayoutEffect(CWorkspace* workspace)
        : CToolShapeEffect(workspace, u"Figure Effect")
    {
    }
};

} // namespace editor
