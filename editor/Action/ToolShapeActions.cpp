/*
 * Puts tool shapes on the canvas, edits them and burns them into the picture as history steps.
 * Adding actions get a tool from the workspace's factory and hand it over, editing actions work on
 * the current tool if it has the expected type, and applying actions push an effect that draws the
 * shapes. The crop is different: it reads the tool's rectangle, drops the tool and pushes a
 * property-based effect. The collage action also asks for a file name and writes the canvas to
 * disk, remembering the folder in the registry for the next save.
 */
#include "Action/ToolShapeActions.h"

#include "Effect/ApplyEffectAlgorithm.h"
#include "Effect/EffectItemFactory.h"
#include "common/log/CLogEntry.h"
#include "common/registry/CRegistry.h"
#include "common/shell/AppShell.h"
#include "content/bitmap/CZPGdiplusBitmap.h"
#include "fileapi.h"
#include "shlobj.h"
#include "sysinfoapi.h"
#include "winreg.h"
#include "workspace/CSurface.h"
#include "workspace/CWorkspace.h"
#include "workspace/ToolShapes.h"

#include <algorithm>
#include <cwctype>

using namespace common;

using namespace content;

namespace editor {

namespace {

constexpr int kCropId = 10;
constexpr int kStickerId = 301;
constexpr int kShapeId = 500;
constexpr char16_t kLayoutStepName[] = u"layout";

// Null both when no tool is current and when the current one is of another type, so callers need a
// single check.
template <typename T> T* CurrentTool(CWorkspace& workspace)
{
    return dynamic_cast<T*>(workspace.GetCurrentTool());
}

// Pushes the burn-in step of the canvas's shapes, named as the history list shows it.
void PushBurnIn(CWorkspace& workspace, const std::shared_ptr<CToolShapeEffect>& effect, const std::u16string& name,
    const bool* record, const bool* redraw)
{
    effect->SetName(name);
    workspace.PushHistory(effect, record, redraw);
}

// Burns the canvas's shapes in as one step named after the effect id, then drops them; nothing
// without shapes.
template <typename Effect> void ApplyShapes(CWorkspace* workspace, int id, const bool* record, const bool* redraw)
{
    if (!workspace || workspace->GetToolCount() == 0)
        return;
    // Pushed before the shapes are cleared, because the effect takes its picture from the shapes
    // still on the canvas.
    PushBurnIn(*workspace, std::make_shared<Effect>(workspace), EffectItemFactory::GetInstance().GetEffectName(id),
        record, redraw);
    workspace->ClearToolShapes();
}

// Save-dialog filters: text, patterns, format code; the extensions that choose them.
struct SaveFilter {
    const char16_t* text;
    const char16_t* patterns;
    int formatCode;
    // Lower case with the dot, as FilterIndexForPath compares them. Unused slots are null and are
    // skipped there.
    const char16_t* extensions[4];
};

// The row order is the order in the dialog, whose filter index starts at 1. JPEG has to stay first
// because index 1 is also the fallback for unknown names.
constexpr SaveFilter kSaveFilters[] = {
    { u"JPEG (*.jpg;*.jpeg;*.jpe;*.jfif)", u"*.jpg;*.jpeg;*.jpe;*.jfif", 10, { u".jpg", u".jpeg", u".jpe", u".jfif" } },
    { u"PNG (*.png)", u"*.png", 75, { u".png" } },
    { u"BMP (*.bmp;*.dib;*.rle)", u"*.bmp;*.dib;*.rle", 6, { u".bmp", u".dib", u".rle" } },
    { u"GIF (*.gif)", u"*.gif", 2, { u".gif" } },
    { u"TIF (*.tif;*.tiff)", u"*.tif;*.tiff", 3, { u".tif", u".tiff" } },
};

// JPEG codes are saved at 24 bits and quality 100.
constexpr int kJpegCodes[] = { 10, 21, 23, 98, 101 };
constexpr int kJpegBits = 24;
constexpr int kJpegQuality = 100;

bool IsSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

} // namespace

CToolShapeEffect::CToolShapeEffect(CWorkspace* workspace, const std::u16string& name)
    : CStateEffectFunction(workspace, name)
{
    // Set in the base class, so figure, sticker and layout steps all draw through the canvas
    // surface.
    SetApplyEffectAlgorithm(std::make_unique<CApplyEffectCanvasSurface>(this));
}

// Adding starts a new crop tool. The other modes need one to be current already and do nothing
// otherwise.
void CCutAction::PerformAction(HistoryPtr&, CWorkspace* workspace, const bool* record, const bool* redraw)
{
    if (!workspace)
        return;
    if (m_mode == kAdd) {
        workspace->ClearToolShapes();
        IToolFactory* factory = workspace->GetToolFactory();
        std::unique_ptr<ICropShapeTool> tool = factory ? factory->MakeCropTool(*workspace, m_size) : nullptr;
        if (!tool)
            return;
        // Kept because the unique pointer is empty after the move below, while the tool still
        // needs its size.
        ICropShapeTool* raw = tool.get();
        workspace->AddToolShape(std::move(tool));
        workspace->FitToWindow();
        // Set after the fit, since the tool's rectangle is in window coordinates and depends on
        // the zoom.
        raw->SetInitialSize(m_size);
        return;
    }
    auto* crop = CurrentTool<ICropShapeTool>(*workspace);
    if (!crop)
        return;
    switch (m_mode) {
    case kRatio:
        // A ratio of exactly 0 means free proportions.
        if (m_ratio != 0.0)
            crop->SetAspectRatio(m_ratio);
        else
            crop->ClearAspectRatio();
        break;
    case kSizeByWidth:
    case kSizeByHeight:
        // With a ratio, the last argument tells which side leads: true for width, false for
        // height. Without one, both modes take the size as it is.
        if (m_ratio != 0.0)
            crop->SetSizeWithRatio(m_size, m_ratio, m_mode == kSizeByWidth);
        else
            crop->SetSize(m_size);
        break;
    case kApply: {
        // Must be read before ClearToolShapes, which drops the tool that crop points to. The
        // effect needs image coordinates, hence the conversion.
        const RECT rect = workspace->ClientToImageRect(crop->GetRect());
        workspace->ClearToolShapes();
        std::unique_ptr<CEffectItem> made = EffectItemFactory::GetInstance().Create(kCropId);
        auto* typed = dynamic_cast<CCutProperty*>(made.get());
        if (!typed)
            return;
        made.release();
        std::shared_ptr<CCutProperty> property(typed);
        // The assignment below copies every field of m_property, including id and name, so the
        // factory's values are saved here and put back afterwards. The rectangle is set last for
        // the same reason.
        const int id = property->GetId();
        const std::u16string name = property->GetName();
        *property = m_property;
        property->SetId(id);
        property->SetName(name);
        property->SetRect(rect);
        workspace->PushHistory(std::make_shared<CCutEffect>(workspace, property), record, redraw);
        break;
    }
    default: break;
    }
}

// Makes the tool right away for this workspace. An unknown kind or a missing factory leaves it
// null, and PerformAction then does nothing.
CFigureAddAction::CFigureAddAction(
    int kind, CWorkspace* workspace, std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape)
{
    const FigureKind* figure = FindFigureKind(kind);
    IToolFactory* factory = workspace ? workspace->GetToolFactory() : nullptr;
    if (figure && factory)
        m_tool = factory->MakeFigureTool(*workspace, *figure, std::move(text), std::move(shape));
}

CFigureAddAction::~CFigureAddAction() = default;

void CFigureAddAction::PerformAction(HistoryPtr&, CWorkspace* workspace, const bool*, const bool*)
{
    // The tool moves to the canvas, so running the same action again adds nothing.
    if (workspace && m_tool)
        workspace->AddToolShape(std::move(m_tool));
}

CFigureEditAction::CFigureEditAction(std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape)
    : m_textAttributes(std::move(text))
    , m_shapeAttributes(std::move(shape))
{
}

CFigureEditAction::CFigureEditAction(int kind, COLORREF colour)
    : m_kind(kind)
    , m_colour(colour)
{
}

// The argument's type selects the constructor and so the field that is filled. A line width given
// as 2 would land in the flag and leave m_number untouched, so it must be written 2.0f.
CFigureEditAction::CFigureEditAction(int kind, int flag)
    : m_kind(kind)
    , m_flag(flag)
{
}

CFigureEditAction::CFigureEditAction(int kind, float number)
    : m_kind(kind)
    , m_number(number)
{
}

CFigureEditAction::CFigureEditAction(int kind, const std::u16string& text)
    : m_kind(kind)
    , m_text(text)
{
}

void CFigureEditAction::PerformAction(HistoryPtr&, CWorkspace* workspace, const bool*, const bool*)
{
    IFigureTool* tool = workspace ? CurrentTool<IFigureTool>(*workspace) : nullptr;
    if (!tool)
        return;
    // Used for bold, which looks at the low byte alone, while the other switches test the whole
    // number. For example, 0x100 means off for bold but on for underline.
    const bool flag = (m_flag & 0xFF) != 0;
    switch (m_kind) {
    case kAttributes:
        // Both sets are needed; with one missing the tool keeps its attributes.
        if (m_textAttributes && m_shapeAttributes)
            tool->SetAttributes(m_textAttributes, m_shapeAttributes);
        break;
    case kFontFace: tool->SetFontFace(m_text); break;
    // Cuts off the fraction, so 12.9 becomes 12. Opacity below is treated the same way.
    case kFontSize: tool->SetFontSize(int(m_number)); break;
    case kBold: tool->SetBold(flag); break;
    case kUnderline: tool->SetUnderline(m_flag != 0); break;
    case kItalic: tool->SetItalic(m_flag != 0); break;
    case kStrikeout: tool->SetStrikeout(m_flag != 0); break;
    case kTextColour: tool->SetTextColor(m_colour); break;
    case kFillOn: tool->SetFillOn(m_flag != 0); break;
    case kFillColour: tool->SetFillColor(m_colour); break;
    case kOutlineOn: tool->SetOutlineOn(m_flag != 0); break;
    case kOutlineColour: tool->SetOutlineColor(m_colour); break;
    case kLineWidth: tool->SetLineWidth(m_number); break;
    case kOpacity: tool->SetOpacity(int(m_number)); break;
    default: break;
    }
}

void CFigureApplyAction::PerformAction(HistoryPtr&, CWorkspace* workspace, const bool* record, const bool* redraw)
{
    ApplyShapes<CFigureEffect>(workspace, kShapeId, record, redraw);
}

void CStickerApplyAction::PerformAction(HistoryPtr&, CWorkspace* workspace, const bool* record, const bool* redraw)
{
    ApplyShapes<CStickerEffect>(workspace, kStickerId, record, redraw);
}

void CStickerAddAction::PerformAction(HistoryPtr&, CWorkspace* workspace, const bool*, const bool*)
{
    if (!workspace || m_path.empty())
        return;
    const DWORD attributes = GetFileAttributesW(m_path.c_str());
    // A path that is no existing file, a folder included, is looked up as an image in the package
    // instead.
    const bool isFile = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    std::unique_ptr<CSurface> image
        = isFile ? CreateSurfaceFromFile(m_path) : CreateSurfaceFromPackageImage(m_path);
    if (!image || image->IsEmpty())
        return;
    if (m_add) {
        IToolFactory* factory = workspace->GetToolFactory();
        std::unique_ptr<IImageShapeTool> tool = factory ? factory->MakeImageShapeTool(*workspace) : nullptr;
        if (!tool)
            return;
        // The image goes in before the tool is moved to the canvas, because the local pointer is
        // empty afterwards.
        tool->SetImage(*image);
        workspace->AddToolShape(std::move(tool));
    } else if (auto* sticker = CurrentTool<IImageShapeTool>(*workspace)) {
        // Replaces the picture of the current sticker. If another kind of tool is current, nothing
        // happens.
        sticker->SetImage(*image);
    }
}

// Finds the pictures folder first, from the registry or else from the shell, and then lets the
// folder of the last save override it. The result may be empty when all sources fail.
std::u16string CLayoutApplyAction::GetSaveFolder()
{
    CRegistry registry(HKEY_CURRENT_USER);
    std::u16string folder;
    registry.ReadString(kShellFoldersKey, kMyPictures, folder);
    if (folder.empty()) {
        // No shell-folder record on this system: the user's picture folder.
        WCHAR path[MAX_PATH] {};
        if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_MYPICTURES | CSIDL_FLAG_CREATE, nullptr, 0, path)))
            folder = path;
    }
    // PerformAction appends the file name directly, so the folder has to end with a separator. A
    // remembered folder already does, because SaveLastFolder keeps it.
    if (!folder.empty() && !IsSeparator(folder.back()))
        folder += u'/';
    std::u16string last;
    if (registry.ReadString(kLayoutKey, kLastSavePath, last) && !last.empty())
        folder = last;
    return folder;
}

std::u16string CLayoutApplyAction::MakeDefaultName(const SYSTEMTIME& date)
{
    auto number = [](int v) {
        std::u16string text;
        // Takes digits from the right and inserts each in front: 15 gives 5, then 15. Testing at
        // the end makes 0 come out as one digit instead of an empty string.
        do {
            text.insert(text.begin(), char16_t(u'0' + v % 10));
            v /= 10;
        } while (v > 0);
        return text;
    };
    // Month and day are not padded, so 5 March 2024 gives "layout 2024-3-5.jpg".
    return u"layout " + number(date.wYear) + u"-" + number(date.wMonth) + u"-" + number(date.wDay) + u".jpg";
}

void CLayoutApplyAction::SaveLastFolder(const std::u16string& path)
{
    const auto last = std::find_if(path.rbegin(), path.rend(), IsSeparator);
    if (last == path.rend())
        return;
    // The base of the reverse iterator lies just past the separator, which is therefore kept:
    // /home/u/pic.jpg gives /home/u/. A bare file name has returned above, leaving the stored
    // folder unchanged.
    const std::u16string folder(path.begin(), last.base());
    CRegistry(HKEY_CURRENT_USER).WriteString(kLayoutKey, kLastSavePath, folder.c_str());
}

int CLayoutApplyAction::FilterIndexForPath(const std::u16string& path)
{
    const size_t dot = path.find_last_of(u'.');
    const size_t slash = path.find_last_of(u"/\\");
    // A dot before the last separator belongs to a folder, so /my.photos/pic has no extension and
    // gets the JPEG filter.
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return 1;
    std::u16string extension = path.substr(dot);
    // Lowers ASCII letters alone, which is enough for the extensions in the table.
    for (char16_t& c : extension)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    // Rows are tried in order and a candidate may match inside the extension, so .tiff already
    // matches .tif. The result counts from 1: .png is in row 1 and gives 2.
    for (size_t i = 0; i < std::size(kSaveFilters); ++i)
        for (const char16_t* candidate : kSaveFilters[i].extensions)
            if (candidate && extension.find(candidate) != std::u16string::npos)
                return int(i) + 1;
    return 1;
}

std::u16string CLayoutApplyAction::MakeFilter()
{
    // Builds the format of the Windows file dialogs: text and pattern, each ended by a null, and
    // one more null at the end. The nulls are part of the string, so it must be passed with its
    // length and not as a C string.
    std::u16string filter;
    for (const SaveFilter& f : kSaveFilters) {
        filter += f.text;
        filter += u'\0';
        filter += f.patterns;
        filter += u'\0';
    }
    return filter + u'\0';
}

int CLayoutApplyAction::FormatCodeForFilter(int index)
{
    // The dialog index starts at 1, so 2 reads row 1 and gives 75. Anything outside the table
    // falls back to JPEG.
    if (index < 1 || index > int(std::size(kSaveFilters)))
        return kJpegCode;
    return kSaveFilters[index - 1].formatCode;
}

bool CLayoutApplyAction::SaveImage(const std::u16string& path, CWorkspace& canvas, int formatCode)
{
    std::unique_ptr<CSurface> flat = canvas.CreateCanvasSurface();
    std::unique_ptr<Gdiplus::Bitmap> bitmap = flat ? ToGdiplusBitmap(*flat) : nullptr;
    if (!bitmap)
        return false;
    CZPGdiplusBitmap saver;
    // The unique pointer gives the bitmap up here, so it does not delete it a second time.
    saver.Attach(bitmap.release());
    // Just the JPEG codes carry explicit depth and quality; code 75, for example, goes to the
    // default writer.
    const bool jpeg = std::find(std::begin(kJpegCodes), std::end(kJpegCodes), formatCode) != std::end(kJpegCodes);
    const BOOL written = jpeg ? saver.SaveFile(path.c_str(), formatCode, kJpegBits, kJpegQuality)
                              : saver.SaveFileDefault(path.c_str(), formatCode);
    if (!written)
        ZP_LOG() << u"collage not written: " << path;
    return written != 0;
}

void CLayoutApplyAction::PerformAction(HistoryPtr&, CWorkspace* workspace, const bool* record, const bool* redraw)
{
    if (!workspace || workspace->GetToolCount() == 0)
        return;
    // Happens before the dialog opens, so cancelling the save still leaves the step pushed. Unlike
    // the figure and sticker actions, the shapes are not cleared here.
    PushBurnIn(*workspace, std::make_shared<CLayoutEffect>(workspace), kLayoutStepName, record, redraw);
    SYSTEMTIME now {};
    GetLocalTime(&now);
    std::u16string proposed = GetSaveFolder() + MakeDefaultName(now);
    MakeUniqueFileName(proposed);
    // Reset before the dialog, so a cancelled save does not report the success of an earlier one.
    m_saved = false;
    IWorkspaceServices* services = workspace->GetServices();
    // Starts as the filter matching the proposed name and is read again after the dialog to pick
    // the format.
    int filter = FilterIndexForPath(proposed);
    std::u16string chosen;
    if (!services || !services->ShowCollageSaveDialog(proposed, MakeFilter(), filter, chosen) || chosen.empty())
        return;
    // Remembered once a name is chosen, even if writing the file then fails.
    SaveLastFolder(chosen);
    // A collage that could not be written is neither reported saved nor added to the lists.
    m_saved = SaveImage(chosen, *workspace, FormatCodeForFilter(filter));
    if (m_saved)
        services->AddEditFiles({ chosen });
}

} // namespace editor
