/*
 * Names the numbers that the menu rows, the key tables and the graying rules share, so a click and
 * a shortcut end in the same command. The ids rise in value, and two runs of neighbours also serve
 * as ranges for radio marks. The second namespace numbers the menu resources that hold the rows.
 */
#pragma once

// Menu command ids: one id names one action in every menu, key table and toolbar.

namespace viewer {

namespace MenuId {
constexpr int NewFolder = 32775;
constexpr int ImageView = 32776;
constexpr int Rename = 32777;
constexpr int MoveTarget = 32778;
constexpr int Delete = 32779;
constexpr int Wallpaper = 32780;
constexpr int Print = 32781;
constexpr int Login = 32783;
constexpr int Exit = 32784;
constexpr int SelectAll = 32785;
constexpr int CtrlD = 32786;
constexpr int Cut = 32787;
constexpr int Copy = 32788;
constexpr int Paste = 32789;
constexpr int CopyTarget = 32790;
constexpr int RotateLeft = 32791;
constexpr int RotateRight = 32792;
constexpr int ChangeAll = 32795;
constexpr int ChangeAllFormat = 32796;
constexpr int ChangeAllSize = 32797;
constexpr int Refresh = 32798;
constexpr int SendBlog = 32809;
constexpr int SendVeloraMail = 32810;
constexpr int SendDefaultMail = 32811;
constexpr int Settings = 32813;
constexpr int Help = 32814;
constexpr int About = 32816;
constexpr int Information = 32817;
constexpr int FullScreen = 32818;
constexpr int SlideShow = 32819;
constexpr int AddBookmark = 32820;
// ListMenuChecks takes SortName to SortSize as one radio range, so the sort ids must stay between
// these two.
constexpr int SortName = 32830;
constexpr int SortType = 32831;
constexpr int SortDate = 32832;
constexpr int SortShotDate = 32833;
constexpr int SortUpload = 32834;
constexpr int SortSize = 32835;
constexpr int FitLarge = 32840;
constexpr int FitAll = 32841;
constexpr int FitWidth = 32842;
constexpr int FitHeight = 32843;
constexpr int FitOriginal = 32844;
constexpr int ZoomLock = 32845;
constexpr int PhotoInfo = 32855;
constexpr int Navigation = 32856;
constexpr int TwoPhotos = 32857;
constexpr int PixelInfo = 32858;
constexpr int ListView = 32870;
// The photo windows' menus carry this id and the next two where the thumbnail list has ImageView,
// SlideShow and FullScreen.
constexpr int PhotoView = 32871;
constexpr int PhotoSlideShow = 32872;
constexpr int PhotoFullScreen = 32873;
constexpr int MusicRepeat = 32880;
constexpr int MusicChoose = 32881;
constexpr int EndShow = 32882;
// This id and the next are questions, not commands: the answer is an item id, and no menu resource
// has a row for them.
constexpr int QueryViewMode = 32890;
constexpr int QueryFitRule = 32891;
// The style ids double as values of ListMenuState::viewStyle, and StyleThumbs to Style32942 is a
// radio range.
constexpr int StyleThumbs = 32935;
constexpr int StyleThumbsNames = 32936;
constexpr int Style32937 = 32937;
constexpr int StyleImportance = 32938;
constexpr int StyleCloudThumbs = 32939;
constexpr int Style32940 = 32940;
constexpr int Style32941 = 32941;
constexpr int Style32942 = 32942;
constexpr int EmptyImageView = 32950;
constexpr int EmptyFullScreen = 32951;
constexpr int EmptySlideShow = 32952;
constexpr int Logout = 32954;
constexpr int Ascending = 32955;
constexpr int Descending = 32956;
constexpr int MaximizeOn = 32958;
constexpr int MaximizeOff = 32959;
constexpr int Style32960 = 32960;
constexpr int MarkImportant = 32961;
constexpr int UnmarkImportant = 32962;
constexpr int SaveOriginalSize = 32963;
constexpr int SaveCurrentSize = 32964;
constexpr int CopyOriginalSize = 32965;
constexpr int CopyCurrentSize = 32966;
constexpr int SaveAs = 32967;
constexpr int ShowInExplorer = 32968;
constexpr int ImportPhotos = 32976;
constexpr int AddToBasket = 32977;

// The range the main window hands to its menu set.
constexpr int FirstRouted = 0x8006;
// 33000 in decimal. With the lower end at 32774, the range takes in every id above, 32775 to
// 32977; a new id must stay inside it.
constexpr int LastRouted = 0x80E8;
} // namespace MenuId

// Menu resources of the viewer.
namespace MenuResource {
// ViewerMenuResources.cpp repeats these numbers as literals, so change both together.
constexpr int Program = 200;
constexpr int FolderTree = 201;
constexpr int ThumbList = 202;
constexpr int ImageView = 204;
constexpr int SlideShow = 205;
constexpr int ZoomType = 210;
constexpr int ViewSort = 264;
constexpr int SaveCopyMode = 265;
} // namespace MenuResource

} // namespace viewer
