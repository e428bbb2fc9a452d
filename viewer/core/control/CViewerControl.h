#pragma once

// The control of the viewer: every command of the command table runs one of its actions.
// The control keeps no state of its own between actions; it reaches the windows through the
// view and the folder, cache and settings through the model.

#include "core/commands/CViewerCommandHandler.h"
#include "core/control/SaveAsFormat.h"
#include "common/controls/CZPControlBase.h"
#include "wintypes.h"

#include <functional>
#include <string>
#include <vector>

namespace viewer {

class CViewerModel;
class CViewerView;
class CViewerWndBase;

} // namespace viewer

namespace content { class CZPFolder; }
namespace common { class CZPRegData; }
namespace viewer {

class IBaseList;
class IBrowserWnd;
class IImageViewContent;

class CViewerControl : public common::CZPControlBase {
public:
    static const common::CRTTI s_class;

    CViewerControl();
    ~CViewerControl() override;

    const common::CRTTI* GetClass() const override { return &s_class; }
    // Registers the control's command handler with its command center.
    void Init() override;
    void Exit() override { }

    CViewerView* GetViewerView() const;
    CViewerModel* GetViewerModel() const;

    // The process id of the colour picker this run started, 0 when none.
    static DWORD StartedPixelPickerProcess();
    // The process id of the editor the last hand-over started, 0 when none.
    static DWORD StartedEditorProcess();
    // What a started editor is told: "-layout" for a collage, "-editing" when photos were
    // collected and the basket holds one, else nothing.
    static std::u16string EditorStartSwitch(int collage, int collect, bool basketHasPhotos);

    // Window switching.
    void ListView();
    void ImageView(const std::u16string& path);
    void ZipImageView(const std::u16string& text);
    void ShowFullScreenImageView();
    void CloseFullScreenImageView();
    void CloseFullScreenShowListView();
    void SlideShow();
    void SlideClose();
    // A folder of the browser's list (in front) shown in the image view, full screen or the
    // slideshow from its first photo, rather than the list's own folder. Nothing happens
    // without a photo in it.
    void ImageViewFolder(content::CZPFolder* folder);
    void ShowFullScreenFolder(content::CZPFolder* folder);
    void SlideShowFolder(content::CZPFolder* folder);
    // The index of the folder's first photo, -1 for none; a folder not read yet is read first.
    static int FirstPhotoOfFolder(content::CZPFolder* folder);
    // Shows an archive named by `path` in the image view; 1 when it took the path.
    int OpenArchiveInImageView(const std::u16string& path);
    // What the browser would open (browser window): the focused list index, -2 when a folder or
    // archive is focused; without focus the list index of the folder's first photo. -1 when
    // there is nothing to open (no window, no list, no photo).
    int GetPhotoIndexToOpen(CViewerWndBase* browser) const;
    // The browser's focused list index; without one 0 when its folder has items, else -1.
    int GetFocusedIndexOrFirst(CViewerWndBase* browser) const;
    // The thumbnail strip's index of the image view or full screen in front; 0 otherwise.
    int GetStripIndex() const;

    // File actions.
    void CopyFiles(int cut);
    void PasteFiles();
    void FlushClipboard();
    void CopyImage(int sizeMode);
    void DeleteContent();
    void Rename();
    void MakeNewFolder();
    void CopyTarget();
    void MoveTarget();
    void SetImportant(int important);
    // The favourite records of the photos among `sources` follow them into `targetFolder`;
    // `effect` is the clipboard's (a move drops the old rows).
    void CarryPhotoRecords(const std::vector<std::u16string>& sources, const std::u16string& targetFolder, int effect);
    void ReadOnlyFile();
    void DeleteAllRecentThumb();
    void SaveAs();
    void SaveAsImage(int whole, int fullSize);
    void ChangeAllFormat();
    void ChangeAll();
    void ChangeAllSize();
    // What a batch change wrote, shown in the browser (in front): the shown folder, or the
    // folder below it that received them, is read again with the written files selected; a
    // folder elsewhere is opened first.
    void ShowConvertedFiles(const std::vector<std::u16string>& files);
    // Reads the list's folder again and selects the files of it among `files`.
    static void AddConvertedFilesToList(IBaseList& list, const std::vector<std::u16string>& files);
    // After a save or batch change from the image view or full screen: the shown folder is
    // read again (new files added at its end, missing ones removed, no re-sort) and the page
    // view asks for the photos around the shown one again. A shown photo that went away is
    // followed by the page view's own content listener (it moves on to the next photo).
    void RefreshPhotoWindowFolder();
    void RefreshView();

    // Sending, dialogs and hand-over.
    void SendBlog();
    void SendVeloraMail();
    void SendDefaultMail();
    void PixelPicker();
    // Starts the picker program at `program`; the application closes it at its end.
    void StartPixelPicker(const std::u16string& program, const std::u16string& parameters = {});
    void Login();
    void Logout();
    void Environment();
    void CreateWPaper();
    void ImportPhoto();
    void PhotoPrint();
    // The dialogs behind the settings, wallpaper, rename, save-as and batch-change commands
    // belong to the viewer's dialogs, which install them at the program's start; without one
    // the command does nothing. Rename is asked only for the photo shown in the image view or
    // full screen.
    // Import and the senders are installed by the import and sending part.
    enum class DialogCommand {
        Settings,
        Wallpaper,
        ChangeAll,
        Rename,
        SaveAs,
        ChangeAllFormat,
        ChangeAllSize,
        ImportPhoto,
        SendBlog,
        SendVeloraMail,
        SendDefaultMail,
    };
    // The page strip of a multi-page TIFF beside the photo windows' photo (the thumbnail lists'
    // strip, installed by the program): one page up (VK_UP) or down (VK_DOWN) while it shows.
    using TiffStripStep = std::function<void(int key)>;
    static void SetTiffStripStep(TiffStripStep step);
    using DialogHandler = std::function<void(CViewerView& view)>;
    static void SetDialogHandler(DialogCommand command, DialogHandler handler);
    static bool HasDialog(DialogCommand command);
    void RunDialog(DialogCommand command);
    // The save-as dialog, told which part of the photo to write and at which size (the whole
    // photo at full size from the browser). It is the handler of DialogCommand::SaveAs; a
    // handler set with SetDialogHandler writes the whole photo.
    using SaveAsHandler = std::function<void(CViewerView& view, const SaveAsArea& area)>;
    static void SetSaveAsHandler(SaveAsHandler handler);
    void RunSaveAsDialog(const SaveAsArea& area);
    // What the print command does with the window in front (its type, the browser's list when
    // the browser is in front, the shown photo's path in the image view); installed by the
    // viewer's dialogs. Without one the command does nothing.
    using PhotoPrintHandler = std::function<void(int frontType, IBaseList* list, const std::u16string& shownPath)>;
    static void SetPhotoPrintHandler(PhotoPrintHandler handler);
    static bool HasPhotoPrint();
    void AddBasket(HWND answer);
    void OpenEditor(int collect, int useShown, int collage);

    // View settings, navigation and slideshow.
    void NextImage();
    void PrevImage();
    void FirstImage();
    void LastImage();
    void SelectUpImage();
    void SelectDownImage();
    void SetZoom(int fitKind, double zoom, int allLayers);
    void SetViewTwo(int mode);
    void SetViewExif(int flag);
    void SetImageQuality();
    void HideMinimapIfZoomIn(int flag);
    void RotateImage(int direction);
    void FlipImage(int direction);
    void SetSelectImageViewLayer(void* layer);
    void SetCurrentTool(int kind);
    void SelectAll();
    void SelectNone();
    void ChangeShowThumb();
    void ThumbSliderMoving(int size);
    void ThumbSliderMoved();
    void ShowName(int hide);
    void ThumbMaximize(int flag);
    void SetViewStyle(int style);
    void SortExplorerList(int key, int order);
    int GoAddresPath(const std::u16string& path);
    void NextAddresPath();
    void PrevAddresPath();
    void NextAddresMenu(HWND window, int x, int y);
    void PrevAddresMenu(HWND window, int x, int y);
    void MoveUpDir();
    void OpenSelectedContent();
    void ShowInfoDir();
    void BookmarkAdd();
    void AlwaysOnTop();
    void SlideTitle(int flag);
    void StartSlideShowNow(int flag);
    void SlideChangeInterval();
    void SlideAlwaysBar();
    void SetShowAlwaysFullScreenImageViewBar();
    void PopupSlideMenu(HWND window, int x, int y);
    void PopupMenuSlideShow(HWND window);
    void PopupMenuSendMode(HWND window, int x, int y);
    void UpperAddresPath();
    // The list's menu for its selection at a screen point (the browser is made sure of first).
    void PopupMenuListView(HWND list, int x, int y);
    void ZoomInPhotoView() { }
    void SlideNext() { }
    void SlidePrev() { }
    void PopupToolbarMenu() { }
    void PopupMenuImageView() { }
    void ShowMainMenu() { }

private:
    int FrontType() const;
    CViewerWndBase* Window(int type, int create) const;
    // The content of the image view (type 1) or full screen (type 3) in front, else null.
    IImageViewContent* ContentInFront() const;
    // The browser when it is in front, with its list.
    IBrowserWnd* BrowserInFront(IBaseList** list = nullptr) const;
    common::CZPRegData* Settings() const;
    void DeactivateCurrentWnd();
    // The browser's list, when it shows a stored collection, reads its rows again.
    void ReloadCollectionList();
    void EnterThumbMaximize();
    void LeaveThumbMaximize();
    // The folder index GetPhotoIndexToOpen points at in the browser's folder; -1 for none.
    int PhotoFolderIndexToOpen(CViewerWndBase* browser) const;
    // Shows the photo of `path` in the image view: its folder is opened (and loaded, with
    // hidden files when `hiddenAware` and the file is hidden) and the photo shown; a path that
    // names no photo of its folder leads to the browser.
    void OpenPathInImageView(CViewerWndBase& imageView, IImageViewContent& content, const std::u16string& path,
        bool hiddenAware, bool photosOnly);
    // With `chosen`, the browser's list hands that folder over instead of its own.
    void ShowImageView(const std::u16string& text, content::CZPFolder* chosen);
    void ShowFullScreen(content::CZPFolder* chosen);
    void StartSlideShow(content::CZPFolder* chosen);
    // The browser (made when missing) shown folder request for what a photo window showed.
    void RequestBrowserFolder(content::CZPFolder* folder, int index, bool post);
    // The frame lays itself out and repaints, showing the login as it now stands.
    void RefreshFrameLogin();
    // The photo the slideshow shows, copied to a chosen folder while the show holds.
    void CopySlideToTarget();
    // `sources` copied into a folder the user chooses over `owner`; a copy into `ownFolder`
    // (the photo's own) gets a new name.
    void CopyToChosenFolder(HWND owner, const std::vector<std::u16string>& sources, const std::u16string& ownFolder);
    // The list's folder read again with the items it did not hold before selected.
    void ReloadAndSelectNewItems(IBaseList& list, content::CZPFolder& folder);

    CViewerCommandHandler m_handler { this };
};

} // namespace viewer
