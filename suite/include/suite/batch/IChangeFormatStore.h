#pragma once

// The remembered choices of the format page ("Dialog\ChangeFormat" of the settings key). The
// store itself belongs to the program that runs the dialog; the page only loads and saves
// through this interface. Without a store the page starts from the defaults and keeps nothing.

#include <string>
#include <vector>

namespace suite {

struct ChangeFormatChoices {
    int savePathChoice { 0 }; // 0 the photo's folder, 1 a subfolder of it, 2 a chosen folder
    std::u16string subFolder;
    std::vector<std::u16string> folders; // most recent first
    int duplicateMode { 0 };
    int deleteSource { 0 };
    // The output format (the imaging kit's id), its JPEG quality and bits per pixel, shared
    // with the save-as dialog. A format the page does not offer (0, unknown) leaves its
    // default; a page that keeps the photos' own formats leaves the stored format as it was.
    int formatId { 0 };
    int quality { -1 };
    int bits { 0 };
};

// The size page's choices, kept beside the format page's: by size (0) or by percentage (1),
// the size rule (0 width, 1 height, 2 both), the width and height (0: the first photo's) and
// the percentage. What the page does not offer leaves its defaults.
struct ChangeSizeChoices {
    int mode { 0 };
    int rule { 0 };
    int width { 0 };
    int height { 0 };
    int percent { 100 };
};

class IChangeFormatStore {
public:
    virtual ~IChangeFormatStore() = default;
    virtual bool IsLoaded() = 0;
    virtual void Load() = 0;
    virtual ChangeFormatChoices GetChoices() = 0;
    virtual void SetChoices(const ChangeFormatChoices& choices) = 0;
    // Writes without a change notice.
    virtual void Save() = 0;
    // Stores that keep no size choices answer the defaults and ignore new ones.
    virtual ChangeSizeChoices GetSizeChoices() { return {}; }
    virtual void SetSizeChoices(const ChangeSizeChoices&) { }
};

} // namespace suite
