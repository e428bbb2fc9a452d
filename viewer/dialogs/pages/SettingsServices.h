#pragma once

// What the settings pages need from other parts of the viewer: the image-type association
// list (the viewer's CImageFormatList unless another list is installed) and the saved portal
// login, which the account part installs; without it the Login page shows disabled and saves
// nothing.

#include <string>

namespace viewer {

// The image types the viewer can be the default program of, by index (the order of the File
// types page), with one wish flag each.
class IFileTypeList {
public:
    virtual ~IFileTypeList() = default;
    virtual int GetCount() = 0;
    // Each flag from whether the viewer is the registered program of that type now.
    virtual void RefreshStates() = 0;
    // Out of range reads 0 and writes nothing.
    virtual int IsEnabledAt(int index) = 0;
    virtual void SetEnabledAt(int index, int enabled) = 0;
    // Registers or gives back every type by its flag; false when the associations could not
    // all be written.
    virtual bool ApplyAll() = 0;
};

// The saved login: the password keyed by the install folder (in the keyring), the id in the
// scrambled form the settings keep.
class ISavedLoginStore {
public:
    virtual ~ISavedLoginStore() = default;
    // An empty password removes the saved one. False when it could not be kept.
    virtual bool WritePassword(const std::u16string& folder, const std::u16string& password) = 0;
    virtual std::u16string ReadPassword(const std::u16string& folder) = 0;
    virtual std::u16string Scramble(const std::u16string& text) = 0;
    virtual std::u16string Unscramble(const std::u16string& text) = 0;
};

// Null puts the viewer's own list back.
void SetFileTypeList(IFileTypeList* list);
IFileTypeList* GetFileTypeList();
void SetSavedLoginStore(ISavedLoginStore* store);
ISavedLoginStore* GetSavedLoginStore();

// The settings dialog's click statistics (window kind 9) by entry.
enum class SettingsClick : int {
    RightClick = 0,
    AutoUpdate = 1,
    Edit = 2,
    Viewer = 3,
    Alarm = 4,
    BuiltInMusic = 5,
    PcMusic = 6,
    Find = 7,
    NoMinimap = 8,
    AutoRotate = 9,
    NoCorrection = 10,
    Correction = 11,
    CorrectionAndSharpen = 12,
    Defaults = 13,
    Round = 14,
    FocusCentre = 15,
    FocusSame = 16,
    MinimapKeys = 17,
};
void SendSettingsClick(SettingsClick entry);

} // namespace viewer
