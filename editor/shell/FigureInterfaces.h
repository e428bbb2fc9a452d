#pragma once

// The text-and-shape panel and the signature panel drive their tools on the shown canvas through
// these interfaces of the photo-edit window. Every setting changes the tool at once, without an
// undo step; apply records one step, cancel drops the tools.

#include "EditorToolKit.h"
#include "wintypes.h"

#include <memory>
#include <string>

namespace editor {

class ShapeProperty;
class TextProperty;

// A figure of the panel: its kind (0 to 17) and the attributes of its shape and text.
struct FigureDescription {
    int kind { 0 };
    std::shared_ptr<TextProperty> text;
    std::shared_ptr<ShapeProperty> shape;
};

// The setters act only while a figure, speech-bubble or text tool is current.
class IFigure {
public:
    virtual ~IFigure() = default;
    virtual void AddFigure(const FigureDescription& description) = 0;
    virtual bool IsFigureToolCurrent() = 0;
    virtual void EditFigure(const FigureDescription& description) = 0;
    virtual void SetBold(bool on) = 0;
    virtual void SetUnderline(bool on) = 0;
    virtual void SetItalic(bool on) = 0;
    virtual void SetStrikeout(bool on) = 0;
    virtual void SetTextColor(COLORREF colour) = 0;
    virtual void SetFontSize(int size) = 0;
    virtual void SetFontFace(const std::u16string& face) = 0;
    virtual void SetOutlineOn(bool on) = 0;
    virtual void SetFillOn(bool on) = 0;
    virtual void SetFillColor(COLORREF colour) = 0;
    virtual void SetOutlineColor(COLORREF colour) = 0;
    virtual void SetLineWidth(float width) = 0;
    // 0 to 100.
    virtual void SetOpacity(int percent) = 0;
    virtual void ApplyFigure() = 0;
    virtual void CancelFigure() = 0;
};

// The signature stamp. One stamp at a time: a second add changes the stamp still on the canvas.
class ISigning {
public:
    virtual ~ISigning() = default;
    virtual void AddSignature(int kind, std::shared_ptr<SignatureData> data) = 0;
    virtual void ApplySignature(int kind, int placement) = 0;
    virtual void CancelSignature() = 0;
    virtual void SetBold(bool on) = 0;
    virtual void SetUnderline(bool on) = 0;
    virtual void SetItalic(bool on) = 0;
    virtual void SetStrikeout(bool on) = 0;
    virtual void SetTextColor(COLORREF colour) = 0;
    virtual void SetFontSize(int size) = 0;
    virtual void SetFontFace(const std::u16string& face) = 0;
    virtual void SetPlacement(int preset) = 0;
};

} // namespace editor
