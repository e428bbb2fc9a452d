#pragma once

// The record of one step: its result image, kept in a history file, and the properties of the
// effects applied in the step.

#include "ObjectManager/HistoryImageFile.h"
#include "ObjectManager/IHistory.h"

#include <memory>
#include <vector>

namespace editor {

class CEffectItem;
class CSurface;

using PropertyList = std::vector<std::shared_ptr<CEffectItem>>;

class CHistoryMementoState : public IHistoryState {
public:
    uint64_t m_image { 0 };
    PropertyList m_properties;
};

class CHistoryMemento : public IHistory {
public:
    bool IsValid() const override { return true; }
    void SaveState(const std::shared_ptr<IHistoryState>& state) override;
    void RestoreState(const std::shared_ptr<IHistoryState>& state) override;

    // Writes the step's image to the record's file. False when it could not be written: such a
    // record must not enter the history.
    bool SetImage(const CSurface& image);
    // Keeps the image, shared, and writes it on a thread of its own (the file's
    // WriteInBackground); the record reads it back from memory until then. False when nothing
    // can be written.
    bool SetImageInBackground(std::shared_ptr<const CSurface> image);
    // Whether the record still holds those very pixels in memory (its file is not whole yet).
    bool KeepsPixelsOf(const CSurface& image) const { return m_file.KeepsPixelsOf(image); }
    void AddProperty(const std::shared_ptr<CEffectItem>& property);
    const PropertyList& GetProperties() const { return m_properties; }
    // The image read back from the file (the caller owns it), or null.
    std::unique_ptr<CSurface> LoadImage() const;
    uint64_t GetImageHandle() const { return m_image; }
    const std::u16string& GetPath() const { return m_file.GetPath(); }

protected:
    std::shared_ptr<IHistoryState> MakeState() const override { return std::make_shared<CHistoryMementoState>(); }

private:
    uint64_t m_image { 0 };
    PropertyList m_properties;
    CHistoryImageFile m_file;
};

} // namespace editor
