#pragma once

// What the image view window learns of each photo its page view shows: the page count (a
// multi-page TIFF gets its page strip) and the path.

namespace content { class IZPContentBase; }

namespace viewer {

class IPageView {
public:
    virtual ~IPageView() = default;
    virtual void OnPageShown(int pageCount, const char16_t* path, content::IZPContentBase* content) = 0;
};

} // namespace viewer
