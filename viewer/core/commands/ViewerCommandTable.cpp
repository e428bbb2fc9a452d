/*
 * Holds the viewer's commands as a constant table and finds a row by its id. CViewerCommandHandler
 * looks the id up here and gives the row to a CViewerOnewayCommand, whose Init reads as many
 * arguments as argCount says, each by the kind at the same index, and whose DoExecute calls the
 * row's run function. The lambdas capture nothing, so they convert to the plain function pointer
 * that run is, and work only with the control and the arguments passed in. What a row reads and
 * what its lambda uses are written separately and must be changed together.
 */
#include "core/commands/ViewerCommandTable.h"

#include "core/control/CViewerControl.h"

#include <algorithm>

namespace viewer {

namespace {

using enum ArgKind;

// One row per command, in id order. Rows keep the command's class name and the control action
// it runs, so that logs and tests can name them.
const ViewerCommandInfo kViewerCommands[] = {
    { kAppLogin, "CAppCmdLogin", "CViewerControl::Login", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            // The row reads no arguments. Its empty kind list still fills all four slots with the
            // enum's zero value, Word, so it is the argCount of 0, not the list, that keeps Init
            // from reading; the words stay 0, the text empty and the object null.
            c.Login();
        } },
    { kAppLogout, "CAppCmdLogout", "CViewerControl::Logout", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            // Nothing the control does here can turn the command's result into FALSE: run returns
            // no value and DoExecute answers TRUE after it, so the sender learns only that the id
            // has a row.
            c.Logout();
        } },
    { kAppPixelPicker, "CAppCmdPixelPicker", "CViewerControl::PixelPicker", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            // The cast to void marks the arguments as unused on purpose. The parameter itself has
            // to stay, because run has one signature for all rows.
            c.PixelPicker();
        } },
    { kAppEnvironment, "CAppCmdEnvironment", "CViewerControl::Environment", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.Environment();
        } },
    { kAppSendBlog, "CAppCmdSendBlog", "CViewerControl::SendBlog", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.SendBlog();
        } },
    { kAppSendVeloraMail, "CAppCmdSendVeloraMail", "CViewerControl::SendVeloraMail", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.SendVeloraMail();
        } },
    { kAppSendDefaultMail, "CAppCmdSendDefaultMail", "CViewerControl::SendDefaultMail", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.SendDefaultMail();
        } },
    { kAppCreateWPaper, "CAppCommandCreateWPaper", "CViewerControl::CreateWPaper", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.CreateWPaper();
        } },
    { kAppSaveAs, "CAppCmdSaveAs", "CViewerControl::SaveAs", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            // This action is separate from the one in the kSaveAsImage row further down, which
            // passes two words; here nothing the sender adds gets through.
            c.SaveAs();
        } },
    { kAppChangeAllFormat, "CAppCmdChangeAllFormat", "CViewerControl::ChangeAllFormat", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.ChangeAllFormat();
        } },
    { kAppChangeAll, "CAppCmdChangeAll", "CViewerControl::ChangeAll", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            // This action and the format and size ones beside it have an id each, instead of
            // sharing one id with a Word to choose between them. The id alone picks the method, so
            // there is no choice value to check.
            c.ChangeAll();
        } },
    { kAppChangeAllSize, "CAppCmdChangeAllSize", "CViewerControl::ChangeAllSize", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.ChangeAllSize();
        } },
    { kAppRefreshView, "CAppCmdRefreshView", "CViewerControl::RefreshView", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.RefreshView();
        } },
    { kZoomInPhotoView, "CCmdZoomInPhotoView", "CViewerControl::ZoomInPhotoView", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.ZoomInPhotoView();
        } },
    { kNextAddresPath, "CCmdNextAddresPath", "CViewerControl::NextAddresPath", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            // Addres, with one s, is the spelling of the control's method as well as of the row's
            // strings. The compiler checks only the call, so a rename that misses the strings
            // still builds and leaves stale names in the table.
            c.NextAddresPath();
        } },
    { kPrevAddresPath, "CCmdPrevAddresPath", "CViewerControl::PrevAddresPath", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.PrevAddresPath();
        } },
    { kUpperAddresPath, "CCmdUpperAddresPath", "CViewerControl::UpperAddresPath", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.UpperAddresPath();
        } },
    { kListView, "CCmdListView", "CViewerControl::ListView", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.ListView();
        } },
    { kChangeShowThumb, "CCmdChangeShowThumb", "CViewerControl::ChangeShowThumb", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.ChangeShowThumb();
        } },
    { kNextImage, "CCmdNextImage", "CViewerControl::NextImage", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            // The call goes straight into the control on the sender's thread, so Handle returns
            // only after the action has returned, and the command object lives until then.
            c.NextImage();
        } },
    { kPrevImage, "CCmdPrevImage", "CViewerControl::PrevImage", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.PrevImage();
        } },
    { kSlideShow, "CCmdSlideShow", "CViewerControl::SlideShow", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            // The kStartSlideShowNow and kSetSlideShow rows both pass a word to StartSlideShowNow;
            // this one calls a different method and passes nothing.
            c.SlideShow();
        } },
    { kSlideClose, "CCmdSlideClose", "CViewerControl::SlideClose", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.SlideClose();
        } },
    { kPhotoPrint, "CCmdPhotoPrint", "CViewerControl::PhotoPrint", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.PhotoPrint();
        } },
    { kSlideNext, "CCmdSlideNext", "CViewerControl::SlideNext", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.SlideNext();
        } },
    { kSlidePrev, "CCmdSlidePrev", "CViewerControl::SlidePrev", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.SlidePrev();
        } },
    { kPasteFiles, "CCmdPasteFiles", "CViewerControl::PasteFiles", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.PasteFiles();
        } },
    { kDeleteContent, "CCmdDeleteContent", "CViewerControl::DeleteContent", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            // The command itself records nothing to undo: IsUndoable is FALSE, so Do returns
            // before PushUndo, and DoUndo answers FALSE. An undoable command would need another
            // class, and the handler would have to change with it, since it deletes the command as
            // soon as the run is over.
            c.DeleteContent();
        } },
    { kSelectAll, "CCmdSelectAll", "CViewerControl::SelectAll", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.SelectAll();
        } },
    { kSelectNone, "CCmdSelectNone", "CViewerControl::SelectNone", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.SelectNone();
        } },
    { kSlideChangeInterval, "CCmdSlideChangeInterval", "CViewerControl::SlideChangeInterval", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            // No interval travels with the command, and a number the sender adds is ignored while
            // argCount is 0. To pass one, the row needs a count of 1, the kind Word and a.Word(0)
            // in the call, and the control's method must accept it.
            c.SlideChangeInterval();
        } },
    { kSlideAlwaysBar, "CCmdSlideAlwaysBar", "CViewerControl::SlideAlwaysBar", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.SlideAlwaysBar();
        } },
    { kMakeNewFolder, "CCmdMakeNewFolder", "CViewerControl::MakeNewFolder", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.MakeNewFolder();
        } },
    { kCopyTarget, "CCmdCopyTarget", "CViewerControl::CopyTarget", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            // CopyTarget takes nothing from the sender, whereas the kCopyFiles row passes a word
            // to CopyFiles, so one id cannot simply stand in for the other.
            c.CopyTarget();
        } },
    { kMoveTarget, "CCmdMoveTarget", "CViewerControl::MoveTarget", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.MoveTarget();
        } },
    { kFirstImage, "CCmdFirstImage", "CViewerControl::FirstImage", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.FirstImage();
        } },
    { kLastImage, "CCmdLastImage", "CViewerControl::LastImage", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.LastImage();
        } },
    { kShowFullScreenImageView, "CCmdShowFullScreenImageView", "CViewerControl::ShowFullScreenImageView", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.ShowFullScreenImageView();
        } },
    { kCloseFullScreenImageView, "CCmdCloseFullScreenImageView", "CViewerControl::CloseFullScreenImageView", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.CloseFullScreenImageView();
        } },
    { kSetShowAlwaysFullScreenImageViewBar, "CCmdSetShowAlwaysFullScreenImageViewBar",
        "CViewerControl::SetShowAlwaysFullScreenImageViewBar", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            // A name that begins with Set does not mean that a value is passed: this row and
            // kSetImageQuality read none, while kSetViewStyle passes a word. Go by argCount to
            // tell whether the sender's value counts.
            c.SetShowAlwaysFullScreenImageViewBar();
        } },
    { kOpenSelectedContent, "CCmdOpenSelectedContent", "CViewerControl::OpenSelectedContent", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.OpenSelectedContent();
        } },
    { kSetImageQuality, "CCmdSetImageQuality", "CViewerControl::SetImageQuality", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.SetImageQuality();
        } },
    { kCloseFullScreenShowListView, "CCmdCloseFullScreenShowListView", "CViewerControl::CloseFullScreenShowListView", 0,
        {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.CloseFullScreenShowListView();
        } },
    { kRename, "CCmdRename", "CViewerControl::Rename", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            // No new name is read from the sender. A row that carries a string lists Text, as
            // kImageView does, and passes a.text, a copy the command owns until the run is over.
            c.Rename();
        } },
    { kFlushClipboard, "CCmdFlushClipboard", "CViewerControl::FlushClipboard", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.FlushClipboard();
        } },
    { kShowInfoDir, "CCmdShowInfoDir", "CViewerControl::ShowInfoDir", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.ShowInfoDir();
        } },
    { kBookmarkAdd, "CCmdBookmarkAdd", "CViewerControl::BookmarkAdd", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.BookmarkAdd();
        } },
    { kAlwaysOnTop, "CCmdAlwaysOnTop", "CViewerControl::AlwaysOnTop", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.AlwaysOnTop();
        } },
    { kMoveUpDir, "CCmdMoveUpDir", "CViewerControl::MoveUpDir", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            // The kUpperAddresPath row has a similar name but calls UpperAddresPath, so the two
            // ids reach the control through different methods.
            c.MoveUpDir();
        } },
    { kDeleteAllRecentThumb, "CCmdDeleteAllRecentThumb", "CViewerControl::DeleteAllRecentThumb", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.DeleteAllRecentThumb();
        } },
    { kImportPhoto, "CCmdImportPhoto", "CViewerControl::ImportPhoto", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.ImportPhoto();
        } },
    { kSelectUpImage, "CCmdSelectUpImage", "CViewerControl::SelectUpImage", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.SelectUpImage();
        } },
    { kSelectDownImage, "CCmdSelectDownImage", "CViewerControl::SelectDownImage", 0, {},
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            // This is the last row without arguments. From here on a kind's position is also its
            // index in words: { Window, Word, Word } is read back as Window(0), Word(1) and
            // Word(2). Text and Object go to fields of their own and leave the word at their
            // position 0.
            c.SelectDownImage();
        } },
    { kSetViewStyle, "CCmdSetViewStyle", "CViewerControl::SetViewStyle", 1, { Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.SetViewStyle(a.Word(0)); } },
    { kSortExplorerList, "CCmdSortExplorerList", "CViewerControl::SortExplorerList", 2, { Word, Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.SortExplorerList(a.Word(0), a.Word(1)); } },
    { kCopyFiles, "CCmdCopyFiles", "CViewerControl::CopyFiles", 1, { Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.CopyFiles(a.Word(0)); } },
    { kSetImportant, "CCmdSetImportant", "CViewerControl::SetImportant", 1, { Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.SetImportant(a.Word(0)); } },
    { kImageView, "CCmdImageView", "CViewerControl::ImageView", 1, { Text },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.ImageView(a.text); } },
    { kZipImageView, "CCmdZipImageView", "CViewerControl::ZipImageView", 1, { Text },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.ZipImageView(a.text); } },
    { kGoAddresPath, "CCmdGoAddresPath", "CViewerControl::GoAddresPath", 1, { Text },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.GoAddresPath(a.text); } },
    { kNextAddresMenu, "CCmdNextAddresMenu", "CViewerControl::NextAddresMenu", 3, { Window, Word, Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.NextAddresMenu(a.Window(0), a.Word(1), a.Word(2)); } },
    { kPrevAddresMenu, "CCmdPrevAddresMenu", "CViewerControl::PrevAddresMenu", 3, { Window, Word, Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.PrevAddresMenu(a.Window(0), a.Word(1), a.Word(2)); } },
    { kPopupMenuSendMode, "CCmdPopupMenuSendMode", "CViewerControl::PopupMenuSendMode", 3, { Window, Word, Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.PopupMenuSendMode(a.Window(0), a.Word(1), a.Word(2)); } },
    { kPopupMenuListView, "CCmdPopupMenuListView", "CViewerControl::PopupMenuListView", 3, { Window, Word, Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.PopupMenuListView(a.Window(0), a.Word(1), a.Word(2)); } },
    { kThumbSliderMoving, "CCmdThumbSliderMoving", "CViewerControl::ThumbSliderMoving", 1, { Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.ThumbSliderMoving(a.Word(0)); } },
    { kThumbSliderMoved, "CCmdThumbSliderMoved", "CViewerControl::ThumbSliderMoved", 1, { Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            // Init reads one word, but the action takes none, so the sender's value stops here;
            // the kThumbSliderMoving row does pass its word on.
            c.ThumbSliderMoved();
        } },
    { kSetSelectImageViewLayer, "CCmdSetSelectImageViewLayer", "CViewerControl::SetSelectImageViewLayer", 1, { Object },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.SetSelectImageViewLayer(a.object); } },
    { kPopupSlideMenu, "CCmdPopupSlideMenu", "CViewerControl::PopupSlideMenu", 3, { Window, Word, Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.PopupSlideMenu(a.Window(0), a.Word(1), a.Word(2)); } },
    { kPopupToolbarMenu, "CCmdPopupToolbarMenu", "CViewerControl::PopupToolbarMenu", 4, { Word, Word, Word, Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            // Four arguments are the most a row can list, because argKinds and words both have
            // four slots; a fifth would need both arrays made longer. All four are read here and
            // none is passed on.
            c.PopupToolbarMenu();
        } },
    { kSetCurrentTool, "CCmdSetCurrentTool", "CViewerControl::SetCurrentTool", 1, { Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.SetCurrentTool(a.Word(0)); } },
    { kSlideTitle, "CCmdSlideTitle", "CViewerControl::SlideTitle", 1, { Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.SlideTitle(a.Word(0)); } },
    { kStartSlideShowNow, "CCmdStartSlideShowNow", "CViewerControl::StartSlideShowNow", 1, { Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.StartSlideShowNow(a.Word(0)); } },
    { kSetSlideShow, "CCmdSetSlideShow", "CViewerControl::StartSlideShowNow", 1, { Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.StartSlideShowNow(a.Word(0)); } },
    { kSetZoom, "CCmdSetZoom", "CViewerControl::SetZoom", 3, { Word, Word, Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            // The second word is an int that is converted to double only for the call, so the
            // arguments 1, 150, 0 become SetZoom(1, 150.0, 0). A fraction cannot reach the control
            // this way.
            c.SetZoom(a.Word(0), static_cast<double>(a.Word(1)), a.Word(2));
        } },
    { kSetViewTwo, "CCmdSetViewTwo", "CViewerControl::SetViewTwo", 1, { Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.SetViewTwo(a.Word(0)); } },
    { kSetViewExif, "CCmdSetViewExif", "CViewerControl::SetViewExif", 1, { Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.SetViewExif(a.Word(0)); } },
    { kShowName, "CCmdShowName", "CViewerControl::ShowName", 1, { Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.ShowName(a.Word(0)); } },
    { kThumbMaximize, "CCmdThumbMaximize", "CViewerControl::ThumbMaximize", 1, { Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.ThumbMaximize(a.Word(0)); } },
    { kSetViewNavigation, "CCmdSetViewNavigation", nullptr, 1, { Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)c;
            (void)a;
        } },
    { kPopupMenuImageView, "CCmdPopupMenuImageView", "CViewerControl::PopupMenuImageView", 3, { Word, Word, Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            // The three words are read and dropped. A lambda may use fewer arguments than its row
            // lists, as kPopupMenuSlideShow does by passing only its window. Using one the row
            // does not list compiles too, but up to index 3 it reads as 0.
            c.PopupMenuImageView();
        } },
    { kPopupMenuSlideShow, "CCmdPopupMenuSlideShow", "CViewerControl::PopupMenuSlideShow", 3, { Window, Word, Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.PopupMenuSlideShow(a.Window(0)); } },
    { kRotateImage, "CCmdRotateImage", "CViewerControl::RotateImage", 1, { Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.RotateImage(a.Word(0)); } },
    { kFlipImage, "CCmdFlipImage", "CViewerControl::FlipImage", 1, { Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.FlipImage(a.Word(0)); } },
    { kHideMinimapIfZoomIn, "CCmdHideMinimapIfZoomIn", "CViewerControl::HideMinimapIfZoomIn", 1, { Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.HideMinimapIfZoomIn(a.Word(0)); } },
    { kReadOnlyFile, "CCmdReadOnlyFile", "CViewerControl::ReadOnlyFile", 1, { Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            // The word is read but not handed over, so a sender's 0 and 1 run the same action.
            c.ReadOnlyFile();
        } },
    { kShowMainMenu, "CCmdShowMainMenu", "CViewerControl::ShowMainMenu", 1, { Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) {
            (void)a;
            c.ShowMainMenu();
        } },
    { kSaveAsImage, "CCmdSaveAsImage", "CViewerControl::SaveAsImage", 2, { Word, Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.SaveAsImage(a.Word(0), a.Word(1)); } },
    { kCopyImage, "CCmdCopyImage", "CViewerControl::CopyImage", 1, { Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.CopyImage(a.Word(0)); } },
    { kOpenEditor, "CCmdOpenEditor", "CViewerControl::OpenEditor", 2, { Word, Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.OpenEditor(a.Word(0), a.Word(1), 0); } },
    { kOpenLayout, "CCmdOpenLayout", "CViewerControl::OpenEditor", 2, { Word, Word },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.OpenEditor(a.Word(0), a.Word(1), 1); } },
    { kAddBasket, "CCmdAddBasket", "CViewerControl::AddBasket", 1, { Window },
        [](CViewerControl& c, const ViewerCommandArgs& a) { c.AddBasket(a.Window(0)); } },
};

} // namespace

// Hands out a view of the static array, not a copy. The span takes its length from the array, so a
// new row needs no count changed, and the rows live as long as the program. CViewerOnewayCommand
// depends on that, as it keeps a reference to its row.
std::span<const ViewerCommandInfo> ViewerCommandTable()
{
    return kViewerCommands;
}

// Compares the id with each row from the front until one matches, so a lookup costs at most one
// pass over the table. The handler turns a null result into FALSE and creates no command.
const ViewerCommandInfo* FindViewerCommand(int id)
{
    const auto table = ViewerCommandTable();
    // The search does not rely on the id order, so a row out of place is still found; a binary
    // search would make that order a condition. If two rows shared an id, the first would win and
    // the second could not be reached by id.
    const auto row
        = std::find_if(table.begin(), table.end(), [id](const ViewerCommandInfo& info) { return info.id == id; });
    // The end test must come first, because the end iterator may not be dereferenced. The result
    // points at the row in the static array, not into the local span, so it stays valid after the
    // return.
    return row == table.end() ? nullptr : &*row;
}

} // namespace viewer
