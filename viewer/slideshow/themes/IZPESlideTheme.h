#pragma once

// The contract every slideshow theme keeps: initialised once with an output and a photo
// source, it draws one frame per RenderFrame and reports how far through the photos it is.
// Create -> Init -> SetParam -> RenderFrame ... -> Release -> DestroyTheme; Init, RenderFrame
// and Release run on one thread (for GL themes, the one whose context is current).

#include "wintypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace viewer {

namespace slideshow {

class IZPEPhotoResouce;
class IZPEDataCallBack;

struct SlideThemeInit {
    int32_t width { 0 };
    int32_t height { 0 };
    HDC hdc { nullptr };
    // Non-empty: the show opens with a title card.
    std::u16string caption;
    // Null in the live show; the exporter while a video is written.
    IZPEDataCallBack* exportSink { nullptr };
    IZPEPhotoResouce* resource { nullptr };
};

// A tunable value of a theme; `data` points into the theme.
struct SlideThemeParam {
    int32_t id { 0 };
    int32_t len { 0 };
    void* data { nullptr };
};

// Parameter 1: frames per photo, an int32.
constexpr int32_t kParamFramesPerPhoto = 1;
constexpr int kDefaultFramesPerPhoto = 40;

class IZPESlideTheme {
public:
    virtual ~IZPESlideTheme() = default;
    virtual int Init(const SlideThemeInit& init) = 0;
    virtual int Release() = 0;
    // Percent done, 0..100; 100 once the last photo has been shown.
    virtual int RenderFrame() = 0;
    virtual int GetThemeId() = 0;
    virtual int SetParam(const SlideThemeParam* param) = 0;
    virtual int GetParams(std::vector<SlideThemeParam*>* params) = 0;
};

// Makes and owns the themes of one kind.
class IZPESlideThemeFactory {
public:
    virtual ~IZPESlideThemeFactory() = default;
    virtual IZPESlideTheme* Create() = 0;
    // Deletes the theme when this factory made it; anything else is left alone.
    virtual void Destroy(IZPESlideTheme* theme) = 0;
    virtual int GetThemeId() = 0;
    virtual void GetName(std::u16string& name) = 0;
};

} // namespace slideshow

} // namespace viewer
