/*
 * Turns a path and a menu command into a decision without starting or changing anything itself.
 * The path gives a MenuMode, the mode and a command offset give an Invocation or a help text, and
 * the install folder and path give the program call to make. A constant table translates command
 * words to offsets and back. No function here keeps state between calls; InvokeOrbixCommand in
 * OrbixCommand.cpp chains them in the order verb, mode, invocation, call.
 */
#include "shellext/ContextMenuRules.h"

#include "content/folders/CSupportFileFormat.h"

#include <algorithm>
#include <cstring>

using namespace content;

namespace shellext {

const char16_t kViewerMissingText[] = u"Velora Glimmora 설치에 실패했습니다.\n잠시 후 다시 시도해 주세요.";
const char16_t kEditorMissingText[] = u"Velora Brushwell 설치에 실패했습니다.\n잠시 후 다시 시도해 주세요.";
const char16_t kErrorCaption[] = u"오류";
const char16_t kUneditableText[] = u"TIFF, PSD 파일은 편집할 수 없습니다. 다른 사진을 선택해주세요.";
const char16_t kUneditableCaption[] = u"Glimmora";

namespace {

constexpr char16_t kViewText[] = u"Glimmora로 이미지를 봅니다.";
constexpr char16_t kWallpaperText[] = u"선택된 이미지를 바탕화면으로 지정합니다.";
constexpr char16_t kClearText[] = u"설정된 바탕화면 이미지를 지웁니다.";

struct Verb {
    const char* name;
    int offset;
};
// The word view maps to kOffsetPreview because that offset starts the viewer for images and
// archives alike, while kOffsetView does so for images only.
constexpr Verb kVerbs[] = {
    { "view", kOffsetPreview },
    { "edit", kOffsetEdit },
    { "center", kOffsetCenter },
    { "stretch", kOffsetStretch },
    { "tile", kOffsetTile },
    { "clear", kOffsetClear },
};

} // namespace

RECT FitRectKeepAspect(const RECT& rect, int width, int height)
{
    const LONG W = rect.right - rect.left;
    const LONG H = rect.bottom - rect.top;
    RECT r = rect;
    // A picture that fits is centred unscaled. The halved margin is cut to an integer and taken
    // off both sides, so an odd margin leaves one pixel extra: 101 wide in 150 gives dx 24 and a
    // width of 102.
    if (W >= width && H >= height) {
        const LONG dx = (W - width) / 2, dy = (H - height) / 2;
        return RECT { r.left + dx, r.top + dy, r.right - dx, r.bottom - dy };
    }
    const double outer = double(W) / double(H);
    const double inner = double(width) / double(height);
    if (outer < inner) {
        // The width is filled and the height follows: 4000x3000 in 150x150 gives 112.5, cut to
        // 112, with top at 19. The lower bound of 1 keeps a 3000x1 sliver from vanishing.
        const LONG h = std::max<LONG>(1, static_cast<LONG>(double(W) / width * height));
        r.top += (H - h) / 2;
        r.bottom = r.top + h;
    } else if (outer > inner) {
        const LONG w = std::max<LONG>(1, static_cast<LONG>(double(H) / height * width));
        r.left += (W - w) / 2;
        r.right = r.left + w;
    }
    return r;
}

MenuMode DecideMenuMode(const CSupportFileFormat& table, const std::u16string& path)
{
    // The format table is asked first, so an extension found in both lists counts as an image.
    if (table.IsSupportedImage(path.c_str()))
        return MenuMode::Image;
    std::u16string extension = CSupportFileFormat::GetExtension(path.c_str());
    for (char16_t& c : extension)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    if (!extension.empty() && CSupportFileFormat::IsArchiveExtension(extension))
        return MenuMode::Archive;
    return MenuMode::None;
}

Invocation DecideInvocation(MenuMode mode, int offset)
{
    // Unknown offsets are Invalid for images but do nothing for archives. The second value matters
    // for SetWallpaper alone, and its numbers do not follow the menu order: center 2, stretch 0,
    // tile 1.
    switch (mode) {
    case MenuMode::Archive: return { offset == kOffsetPreview ? Action::StartViewer : Action::Nothing, 0 };
    case MenuMode::Image:
        switch (offset) {
        case kOffsetPreview:
        case kOffsetView: return { Action::StartViewer, 0 };
        case kOffsetEdit: return { Action::StartEditor, 0 };
        case kOffsetCenter: return { Action::SetWallpaper, 2 };
        case kOffsetStretch: return { Action::SetWallpaper, 0 };
        case kOffsetTile: return { Action::SetWallpaper, 1 };
        case kOffsetClear: return { Action::ClearWallpaper, 0 };
        default: return { Action::Invalid, 0 };
        }
    case MenuMode::None: break;
    }
    return { Action::Nothing, 0 };
}

std::optional<std::u16string> HelpText(MenuMode mode, int offset)
{
    if (mode == MenuMode::Archive)
        return offset == kOffsetPreview ? std::optional<std::u16string>(kViewText) : std::nullopt;
    if (mode != MenuMode::Image)
        return std::nullopt;
    switch (offset) {
    case kOffsetPreview:
    case kOffsetView: return kViewText;
    case kOffsetCenter:
    case kOffsetStretch:
    case kOffsetTile: return kWallpaperText;
    case kOffsetClear: return kClearText;
    default: return std::nullopt;
    }
}

std::optional<int> OffsetOfVerb(const std::string& verb)
{
    for (const Verb& v : kVerbs)
        if (verb == v.name)
            return v.offset;
    return std::nullopt;
}

// Returns null for an offset without a word, which includes kOffsetView.
const char* VerbOfOffset(int offset)
{
    for (const Verb& v : kVerbs)
        if (v.offset == offset)
            return v.name;
    return nullptr;
}

ProgramCall ViewerCall(const std::u16string& installDir, const std::u16string& path)
{
    return { installDir + u"/KelvoViewer", { path } };
}

ProgramCall EditorCall(const std::u16string& installDir, const std::u16string& path)
{
    return { installDir + u"/KelvoEditor", { u"-add", path } };
}

} // namespace shellext
