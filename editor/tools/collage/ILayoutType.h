#pragma once

// The collage side bar's layout-type panel as the collage sees it: the layout tool tells it the
// template in use, so the panel always shows that template selected.

namespace editor::tools {

class ILayoutType {
public:
    virtual ~ILayoutType() = default;
    // A type 601 (two photos) to 606 (seven); an index of 0 or more is the template in use,
    // -1 only shows the type's thumbnails.
    virtual void SelectType(int type, int index) = 0;
};

} // namespace editor::tools
