#pragma once

// Putting edited photos on disk. Saving over a photo never leaves a half-written file under
// its name: the new picture is written to a temporary file in the photo's folder, flushed,
// given the photo's EXIF tags (orientation made normal, since the canvas holds the picture
// upright) and renamed over the photo. Before that, a copy of the photo is made under a new
// unique backup name; it goes to the trash only once the rename is done, and a save whose
// backup cannot be made writes nothing. A failed save leaves the photo as it was and says so.
// Everything runs on the UI thread without a nested message loop; a save asked for while
// one runs is refused.

#include "suite/saveas/SaveAsWriter.h"
#include "wintypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace suite { class CDlgSaveAs; }
namespace suite { class CSaveAsFileSendListener; }
namespace content { class CZPLeadBitmap; }

namespace editor {

class CSurface;
class CWorkspace;
class IBaseThumbList;
class IEditedPhotos;

enum class SaveResult { Saved, NothingToSave, Declined, Busy, NoFileInfo, EncodeFailed, BackupFailed, WriteFailed };

struct SaveServices {
    // The picture in the format's file form; the imaging kit's encoder when empty.
    std::function<bool(const CSurface& picture, int format, int bits, int quality, std::vector<uint8_t>& bytes)> encode;
    // MessageBoxW's contract; message boxes when empty.
    std::function<int(HWND owner, const std::u16string& text, const std::u16string& caption, UINT style)> ask;
    // Moves a file to the trash; the desktop trash when empty.
    std::function<bool(const std::u16string& path)> toTrash;
    // The save dialog: the target and its format id; the centred save dialog when empty.
    std::function<bool(const std::u16string& source, std::u16string& target, int& format, HWND owner)> chooseTarget;
    // A click-statistics code (kind, index); the suite's sender when empty.
    std::function<void(int kind, int index)> sendClick;
};

// Texts the user sees.
constexpr const char16_t* kSaveCaption = u"사진 저장하기";
constexpr const char16_t* kSaveQuestion = u"편집 내용이 원본 사진에 저장됩니다.\r\n저장하시겠습니까? ";
// %d: the number of selected photos with unsaved edits.
constexpr const char16_t* kSaveSeveralQuestion
    = u"편집중인 사진이 %d장 있습니다.\r\n편집 내용을 원본 사진에 저장하시겠습니까?";
constexpr const char16_t* kSaveFailedText = u"사진을 저장하지 못했습니다.\r\n원본 사진은 바뀌지 않았습니다.";
constexpr const char16_t* kBackupFailedText
    = u"원본 사진의 백업을 만들지 못해 저장하지 않았습니다.\r\n원본 사진은 바뀌지 않았습니다.";

class CEditActionFacade {
public:
    CEditActionFacade(IEditedPhotos* window, HWND owner, SaveServices services = {});

    // Edit command 9: the shown canvas over its photo, after the user agreed.
    SaveResult Save();
    // Edit command 9 behind the photo basket: every selected photo with unsaved edits over its
    // file, after one question; a failure of one photo does not stop the others.
    SaveResult SaveEdited(IBaseThumbList& list);
    // Edit command 10: the shown canvas under a path and format chosen in the save dialog.
    SaveResult SaveAs();
    // Save As without the dialog: converts to `format` (a kit format id).
    SaveResult SaveAsTo(const std::u16string& target, int format);

    // A cloud-drive photo's canvas over the file it came from (the drive's full-size cache file),
    // in that file's own format, as Save writes it but without a question or a message. Once
    // written, the canvas and the edit set no longer hold unsaved edits; a failure leaves the file
    // as it was.
    SaveResult SaveSurfaceInPlace(CWorkspace& workspace);

    bool IsSaving() const { return m_saving; }

    // "<path>_origin_tempNN<ext>" (".jpg" when the path has none), NN from 00.
    static std::u16string BackupName(const std::u16string& path, int counter);
    // The kit's quality factor for a format: best for the JPEG family, none for the others.
    static int GetSaveQuality(int format);
    // The format id of a file name's extension for Save As (0 when it names no writable format).
    static int FormatOfName(const std::u16string& path);
    // The save dialog's filter entry (1 JPEG … 5 TIFF) preselected for a source's extension, 1
    // for any other; and the format id an entry saves in.
    static int FilterIndexOfExtension(const std::u16string& extension);
    static int FormatOfFilterIndex(int index);
    // The save dialog over `owner`, starting at a free name beside the source.
    static bool ChooseSaveAsTarget(const std::u16string& source, std::u16string& target, int& format, HWND owner);

    // The edited picture of a photo open in the editor as the save-as dialog writes it; null
    // for a photo whose file on disk is its picture.
    static std::shared_ptr<content::CZPLeadBitmap> EditedBitmap(IEditedPhotos* photos, const std::u16string& path);
    // The photos the save-as dialog lists: with allModified the edit set's photos with unsaved
    // edits in its order (with cloudOnly just those in the cloud drive's cache), else those of
    // the window in front (the shown canvas's photo, or the basket's selection).
    static std::vector<std::u16string> SaveAsDialogPhotos(IEditedPhotos* photos, bool allModified, bool cloudOnly);
    // The save-as dialog over the active window, in its save-all-modified (and cloud-only)
    // form when asked; photos open in the editor are written with their edits.
    static void RunSaveAsDialog(IEditedPhotos* photos, bool allModified, bool cloudOnly);
    // What the save-as writer is given: the edited pictures, and for a cloud-drive photo (while
    // the editor's drive is open) its full-size file, its canvas written back over it
    // (SaveSurfaceInPlace, with `save`) and its upload, whose reports go to the photo basket's
    // panel (UploadProgressRelay) and whose end to `listener`, which then has the drive fetch
    // the photo's thumbnail again.
    static suite::saveas::Services SaveAsServices(
        IEditedPhotos* photos, const std::shared_ptr<suite::CSaveAsFileSendListener>& listener, SaveServices save = {});

    // The save command's click code ("edt.sab").
    static constexpr int kSaveClickKind = 15;
    static constexpr int kSaveClickIndex = 7;

private:
    void CountSaveRun();
    SaveResult WriteOver(const CSurface& picture, const std::u16string& path);
    SaveResult WriteTo(const CSurface& picture, const std::u16string& source, const std::u16string& target, int format);
    int Ask(const std::u16string& text, UINT style);
    void Tell(SaveResult result);

    IEditedPhotos* m_window;
    HWND m_owner;
    SaveServices m_services;
    bool m_saving { false };
};

} // namespace editor
