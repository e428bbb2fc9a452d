/*
 * Reports clicks in the program's windows to a statistics server without holding up the caller.
 * Send turns a window kind and a position into a code from the tables below, and SendClick builds
 * the address and queues it. One background thread, started by the first queued click, takes the
 * addresses in order and requests them one at a time. The queue, the stop and sending flags and
 * the thread's start share m_lock; m_wake tells the sender about work or a stop, and m_idle tells
 * waiting callers that the queue has drained.
 */
#include "account/CTallyoManager.h"

#include "account/AccountSettings.h"
#include "account/SimpleHttp.h"

#include "api/util/CloudStrings.h"

#include <iterator>

using namespace cloud;

namespace account {

namespace {

// The code tables by window kind (the windows of the viewer and of the editor).
// 0
constexpr TallyoCode kLeftThumbWnd[] = {
    { "mnu", "mnu.new" },
    { "mnu", "mnu.wallpaper" },
    { "mnu", "mnu.saveas" },
    { "mnu", "mnu.print" },
    { "mnu", "mnu.info" },
    { "mnu", "mnu.setting" },
    { "lmn", "lmn.recent" },
    { "lmn", "lmn.star" },
    { "bmn", "bmn.expand" },
    { "bmn", "bmn.slide" },
    { "tre", "tre.open" },
    { "lmn", "lmn.delete" },
    { "mnu", "mnu.login" },
    { "mnu", "mnu.logout" },
    { "mnu", "mnu.import" },
    { "lmn", "lmn.box" },
    { "lmn", "lmn.dbox" },
    { "bmn", "bmn.edit" },
};
// 1
constexpr TallyoCode kRightThumbWnd[] = {
    { "nav", "nav.prev" },
    { "nav", "nav.next" },
    { "nav", "nav.history" },
    { "nav", "nav.name" },
    { "nav", "nav.sort" },
    { "bmn", "bmn.info" },
    { "lst", "lst.star" },
    { "lst", "lst.setting" },
    { "lst", "lst.lrot" },
    { "lst", "lst.rrot" },
    { "lst", "lst.delete" },
    { "lst", "lst.dthumb" },
    { "lst", "lst.dfolder" },
    { "lst", "lst.dzip" },
    { "lst", "lst.applyall" },
    { "lst", "lst.delete" },
    { "lst", "lst.ibox" },
};
// 2
constexpr TallyoCode kThumbListMenu[] = {
    { "prc", "prc.new" },
    { "prc", "prc.refresh" },
    { "prc", "prc.ipto" },
    { "prc", "prc.fullscreen" },
    { "prc", "prc.slide" },
    { "prc", "prc.view" },
    { "prc", "prc.sort" },
    { "prc", "prc.window" },
    { "prc", "prc.info" },
    { "prc", "prc.change" },
    { "prc", "prc.delete" },
    { "prc", "prc.ccopy" },
    { "prc", "prc.saveas" },
    { "prc", "prc.wallpaper" },
    { "prc", "prc.star" },
    { "prc", "prc.unstar" },
    { "prc", "prc.rrot" },
    { "prc", "prc.lrot" },
    { "prc", "prc.mchange" },
    { "prc", "prc.mformat" },
    { "prc", "prc.mresize" },
    { "prc", "prc.applyall" },
};
// 3
constexpr TallyoCode kTreeMenu[] = {
    { "lrc", "lrc.new" },
    { "lrc", "lrc.bmark" },
    { "lrc", "lrc.refresh" },
    { "lrc", "lrc.change" },
    { "lrc", "lrc.delete" },
    { "lrc", "lrc.window" },
};
// 4
constexpr TallyoCode kThumbFullScreen[] = {
    { "els", "els.list" },
    { "els", "els.slide" },
    { "els", "els.lrot" },
    { "els", "els.rrot" },
    { "els", "els.info" },
    { "els", "els.change" },
    { "els", "els.delete" },
    { "els", "els.ibox" },
    { "els", "els.edit" },
};
// 5
constexpr TallyoCode kImageWnd[] = {
    { "viw", "viw.original" },
    { "viw", "viw.custom" },
    { "viw", "viw.acustom" },
    { "viw", "viw.largeonly" },
    { "viw", "viw.width" },
    { "viw", "viw.height" },
    { "viw", "viw.thumb" },
    { "viw", "viw.fix" },
    { "viw", "viw.list" },
    { "viw", "viw.all" },
    { "viw", "viw.slide" },
    { "viw", "viw.prev" },
    { "viw", "viw.next" },
    { "viw", "viw.plist" },
    { "viw", "viw.nlist" },
    { "viw", "viw.lrot" },
    { "viw", "viw.rrot" },
    { "viw", "viw.info" },
    { "viw", "viw.applyall" },
    { "viw", "viw.delete" },
    { "viw", "viw.ibox" },
    { "viw", "viw.edit" },
    { "viw", "viw.kelvo" },
    { "viw", "viw.pcphoto" },
};
// 6
constexpr TallyoCode kImageWndMenu[] = {
    { "vrc", "vrc.fullscreen" },
    { "vrc", "vrc.slide" },
    { "vrc", "vrc.info" },
    { "vrc", "vrc.change" },
    { "vrc", "vrc.delete" },
    { "vrc", "vrc.pixel" },
    { "vrc", "vrc.ccopy" },
    { "vrc", "vrc.saveas" },
    { "vrc", "vrc.wallpaper" },
    { "vrc", "vrc.star" },
    { "vrc", "vrc.unstar" },
    { "vrc", "vrc.rrot" },
    { "vrc", "vrc.lrot" },
    { "vrc", "vrc.mchange" },
    { "vrc", "vrc.mformat" },
    { "vrc", "vrc.mresize" },
    { "vrc", "vrc.window" },
    { "vrc", "vrc.applyall" },
};
// 7
constexpr TallyoCode kFullScreenWnd[] = {
    { "ful", "ful.original" },
    { "ful", "ful.custom" },
    { "ful", "ful.acustom" },
    { "ful", "ful.largeonly" },
    { "ful", "ful.width" },
    { "ful", "ful.height" },
    { "ful", "ful.thumb" },
    { "ful", "ful.fix" },
    { "ful", "ful.ipto" },
    { "ful", "ful.slide" },
    { "ful", "ful.prev" },
    { "ful", "ful.next" },
    { "ful", "ful.plist" },
    { "ful", "ful.nlist" },
    { "ful", "ful.lrot" },
    { "ful", "ful.rrot" },
    { "ful", "ful.info" },
    { "ful", "ful.applyall" },
    { "ful", "ful.delete" },
    { "ful", "ful.ibox" },
    { "ful", "ful.edit" },
};
// 8
constexpr TallyoCode kSlideShowWnd[] = {
    { "sli", "sli.time" },
    { "sli", "sli.playstop" },
    { "sli", "sli.effect" },
    { "sli", "sli.music" },
    { "sli", "sli.classic" },
    { "sli", "sli.out" },
    { "sli", "sli.outran" },
    { "sli", "sli.snap" },
    { "sli", "sli.blind" },
    { "sli", "sli.rotate" },
    { "sli", "sli.apply" },
    { "sli", "sli.onoff" },
    { "sli", "sli.bmusic" },
    { "sli", "sli.pcmusic" },
    { "sli", "sli.find" },
    { "sli", "sli.mplay" },
    { "src", "src.ipto" },
    { "src", "src.all" },
};
// 9
constexpr TallyoCode kConfigWnd[] = {
    { "set", "set.rclick" },
    { "set", "set.autoup" },
    { "set", "set.edit" },
    { "set", "set.viewer" },
    { "set", "set.alarm" },
    { "set", "set.bmusic" },
    { "set", "set.pcmusic" },
    { "set", "set.find" },
    { "set", "set.nomini" },
    { "set", "set.arot" },
    { "set", "set.nocot" },
    { "set", "set.cot" },
    { "set", "set.cotvi" },
    { "set", "set.default" },
    { "set", "set.round" },
    { "set", "set.fcenter" },
    { "set", "set.fsame" },
    { "set", "set.dkey" },
};
// 10
constexpr TallyoCode kThumbWndAccelerator[] = {
    { "lhk", "lhk.new" },
    { "lhk", "lhk.wallpaper" },
    { "lhk", "lhk.saveas" },
    { "lhk", "lhk.print" },
    { "lhk", "lhk.pinfo" },
    { "lhk", "lhk.setting" },
    { "lhk", "lhk.refresh" },
    { "lhk", "lhk.change" },
    { "lhk", "lhk.ccopy" },
    { "lhk", "lhk.delete" },
    { "lhk", "lhk.open" },
    { "lhk", "lhk.close" },
    { "lhk", "lhk.ipto" },
    { "lhk", "lhk.all" },
    { "lhk", "lhk.slide" },
    { "lhk", "lhk.rrot" },
    { "lhk", "lhk.lrot" },
};
// 11
constexpr TallyoCode kImageWndAccelerator[] = {
    { "ihk", "ihk.pre" },
    { "ihk", "ihk.next" },
    { "ihk", "ihk.ppre" },
    { "ihk", "ihk.pnext" },
    { "ihk", "ihk.blist" },
    { "ihk", "ihk.bpre" },
    { "ihk", "ihk.snext" },
    { "ihk", "ihk.pixel" },
    { "ihk", "ihk.ipto" },
    { "ihk", "ihk.fullscreen" },
    { "ihk", "ihk.slide" },
    { "ihk", "ihk.rrot" },
    { "ihk", "ihk.lrot" },
    { "ihk", "ihk.original" },
    { "ihk", "ihk.custom" },
    { "ihk", "ihk.close" },
};
// 12
constexpr TallyoCode kImportWnd[] = {
    { "imp", "imp.folder" },
    { "imp", "imp.skip" },
    { "imp", "imp.backup" },
    { "imp", "imp.ok" },
    { "imp", "imp.viewer" },
    { "imp", "imp.album" },
    { "imp", "imp.copy" },
};
// 13
constexpr TallyoCode kLoginWnd[] = {
    { "log", "log.login" },
    { "log", "log.id" },
    { "log", "log.pass" },
    { "log", "log.auto" },
};
// 14
constexpr TallyoCode kPhotoBasket[] = {
    { "epl", "epl.ftp" },
    { "epl", "epl.all" },
    { "epl", "epl.edit" },
    { "epl", "epl.star" },
    { "epl", "epl.unstar" },
    { "epl", "epl.add" },
    { "epl", "epl.deb" },
    { "epl", "epl.cpd" },
    { "epl", "epl.apd" },
    { "epl", "epl.vod" },
    { "epl", "epl.applyall" },
    { "erc", "erc.ied" },
    { "erc", "erc.copy" },
    { "erc", "erc.ccopy" },
    { "erc", "erc.saveas" },
    { "erc", "erc.wallpaper" },
    { "erc", "erc.delete" },
    { "erc", "erc.window" },
    { "epl", "epl.iedit" },
};
// 15
constexpr TallyoCode kEditMenuWnd[] = {
    { "edt", "edt.cop" },
    { "edt", "edt.rev" },
    { "edt", "edt.eff" },
    { "edt", "edt.dec" },
    { "edt", "edt.undo" },
    { "edt", "edt.redo" },
    { "edt", "edt.origin" },
    { "edt", "edt.sab" },
    { "edt", "edt.save" },
    { "edt", "edt.saveas" },
    { "edt", "edt.scopy" },
};
// 16
constexpr TallyoCode kCompositionWnd[] = {
    { "crs", "crs.res" },
    { "crs", "crs.resratio" },
    { "crs", "crs.org" },
    { "crs", "crs.ratio" },
    { "crs", "crs.rslider" },
    { "crs", "crs.rinput" },
    { "crs", "crs.vol" },
    { "crs", "crs.vslider" },
    { "crs", "crs.vinput" },
    { "crs", "crs.ok" },
    { "crs", "crs.reset" },
    { "crs", "crs.resize" },
    { "crc", "crc.crop" },
    { "crr", "crr.rotate" },
    { "crc", "crc.ratio" },
    { "crc", "crc.ok" },
    { "crc", "crc.reset" },
    { "crr", "crr.ccw" },
    { "crr", "crr.cw" },
    { "crr", "crr.lrrev" },
    { "crr", "crr.tbrev" },
    { "crr", "crr.size" },
    { "crr", "crr.detail" },
    { "crr", "crr.bg" },
    { "crr", "crr.ok" },
    { "crr", "crr.reset" },
};
// 17
constexpr TallyoCode kRevisionWnd[] = {
    { "rvs", "rvs.sunset" },
    { "rvs", "rvs.tungsten" },
    { "rvs", "rvs.flight" },
    { "rvs", "rvs.daylight" },
    { "rvs", "rvs.cloudy" },
    { "rvs", "rvs.flash" },
    { "rvs", "rvs.shade" },
    { "rvs", "rvs.fog" },
    { "rvs", "rvs.swb" },
    { "rvs", "rvs.sbr" },
    { "rvs", "rvs.sle" },
    { "rvs", "rvs.sco" },
    { "rvs", "rvs.ssa" },
    { "rvs", "rvs.ok" },
    { "rvs", "rvs.reset" },
    { "rvc", "rvc.scl" },
    { "rvc", "rvc.ok" },
    { "rvc", "rvc.reset" },
    { "rvr", "rvr.rfs" },
    { "rvr", "rvr.ok" },
    { "rvr", "rvr.reset" },
    { "rvs", "rvs.color" },
    { "rvc", "rvc.clear" },
    { "rvr", "rvr.red" },
};
// 18
constexpr TallyoCode kEffectWnd[] = {
    { "eff", "eff.filter" },
    { "eff", "eff.ske" },
    { "eff", "eff.mos" },
    { "eff", "eff.film" },
    { "eff", "eff.warm" },
    { "eff", "eff.blur" },
    { "eff", "eff.high" },
    { "eff", "eff.motion" },
    { "eff", "eff.pos" },
    { "eff", "eff.lomo" },
    { "eff", "eff.black" },
    { "eff", "eff.sepia" },
    { "eff", "eff.rev" },
    { "eff", "eff.clear" },
    { "eff", "eff.toy" },
    { "eff", "eff.bling" },
    { "eff", "eff.chic" },
    { "eff", "eff.vanilla" },
    { "eff", "eff.siesta" },
    { "eff", "eff.sunny" },
    { "eff", "eff.lovely" },
    { "eff", "eff.sweety" },
    { "eff", "eff.romantic" },
    { "eff", "eff.candy" },
    { "eff", "eff.antique" },
    { "eff", "eff.vintage" },
    { "eff", "eff.bluesy" },
    { "eff", "eff.1960" },
    { "eff", "eff.tile" },
    { "eff", "eff.ok" },
    { "eff", "eff.reset" },
};
// 19
constexpr TallyoCode kDecorationWnd[] = {
    { "dcs", "dcs.frame" },
    { "dcf", "dcf.sticker" },
    { "dcs", "dcs.banner" },
    { "dcs", "dcs.duruv" },
    { "dcs", "dcs.yappos" },
    { "dcs", "dcs.text" },
    { "dcs", "dcs.texts" },
    { "dcs", "dcs.cha" },
    { "dcs", "dcs.chas" },
    { "dcs", "dcs.acc" },
    { "dcs", "dcs.accs" },
    { "dcs", "dcs.etc" },
    { "dcs", "dcs.etcs" },
    { "dcs", "dcs.pcs" },
    { "dcs", "dcs.ok" },
    { "dcs", "dcs.reset" },
    { "dcf", "dcf.ok" },
    { "dcf", "dcf.reset" },
    { "dct", "dct.text" },
    { "dct", "dct.select" },
    { "dct", "dct.soft" },
    { "dct", "dct.font" },
    { "dct", "dct.tsize" },
    { "dct", "dct.tcolor" },
    { "dct", "dct.bold" },
    { "dct", "dct.underline" },
    { "dct", "dct.italic" },
    { "dct", "dct.strike" },
    { "dct", "dct.lcolor" },
    { "dct", "dct.lthick" },
    { "dct", "dct.fcolor" },
    { "dct", "dct.ok" },
    { "dct", "dct.reset" },
    { "dci", "dci.sign" },
    { "dci", "dci.basic" },
    { "dci", "dci.my" },
    { "dci", "dci.position" },
    { "dci", "dci.ok" },
    { "dci", "dci.reset" },
    { "dci", "dci.font" },
    { "dci", "dci.tsize" },
    { "dci", "dci.tcolor" },
    { "dci", "dci.bold" },
    { "dci", "dci.underline" },
    { "dci", "dci.italic" },
    { "dci", "dci.strike" },
    { "dci", "dci.find" },
};
// 20
constexpr TallyoCode kQuickEditWnd[] = {
    { "mye", "mye.myedit" },
    { "mye", "mye.info" },
    { "mye", "mye.del" },
    { "mye", "mye.ok" },
    { "mye", "mye.close" },
    { "hst", "hst.history" },
    { "hst", "hst.my" },
    { "hst", "hst.close" },
    { "hse", "hse.save" },
    { "hse", "hse.close" },
};
// 21
constexpr TallyoCode kEditListWnd[] = {
    { "epl", "epl.ftb" },
    { "epl", "epl.all" },
    { "epl", "epl.edit" },
    { "epl", "epl.star" },
    { "epl", "epl.unstar" },
    { "epl", "epl.add" },
    { "epl", "epl.deb" },
    { "epl", "epl.cpd" },
    { "epl", "epl.apd" },
    { "epl", "epl.vop" },
    { "epl", "epl.applyall" },
    { "erc", "erc.ied" },
    { "erc", "erc.copy" },
    { "erc", "erc.ccopy" },
    { "erc", "erc.save" },
    { "erc", "erc.saveas" },
    { "erc", "erc.scopy" },
    { "erc", "erc.wallpaper" },
    { "erc", "erc.delete" },
    { "erc", "erc.window" },
    { "", "" },
};
// 22
constexpr TallyoCode kEditWnd[] = {
    { "ipe", "ipe.ftb" },
    { "ipe", "ipe.all" },
    { "ipe", "ipe.edit" },
    { "ipe", "ipe.add" },
    { "ipe", "ipe.original" },
    { "ipe", "ipe.custom" },
    { "ipe", "ipe.vop" },
    { "ipe", "ipe.list" },
    { "ipe", "ipe.applyall" },
    { "ipe", "ipe.pbt" },
    { "ipe", "ipe.pre" },
    { "ipe", "ipe.ori" },
    { "ipe", "ipe.wve" },
    { "pve", "pve.vop" },
    { "pve", "pve.wallpaper" },
    { "pve", "pve.save" },
    { "pve", "pve.saveas" },
    { "pve", "pve.scopy" },
    { "pve", "pve.print" },
    { "pve", "pve.help" },
    { "pve", "pve.close" },
    { "pve", "pve.login" },
    { "pve", "pve.logout" },
    { "irc", "irc.original" },
    { "irc", "irc.custom" },
    { "irc", "irc.copy" },
    { "irc", "irc.wallpaper" },
    { "irc", "irc.save" },
    { "irc", "irc.saveas" },
    { "irc", "irc.scopy" },
    { "irc", "irc.delete" },
    { "irc", "irc.window" },
};
// 23
constexpr TallyoCode kStoviaLoginWnd[] = {
    { "svm", "svm.login" },
    { "svm", "svm.nuse" },
    { "svm", "svm.relogin" },
    { "svm", "svm.open" },
};
// 24
constexpr TallyoCode kWebToPC[] = {
    { "wtp", "wtp.login" },
};
// 25
constexpr TallyoCode kLayout[] = {
    { "pvm", "pvm.edit" },
    { "pvm", "pvm.layout" },
    { "pim", "pim.edit" },
    { "pim", "pim.layout " },
    { "lay", "lay.set" },
    { "lay", "lay.custom" },
    { "lay", "lay.width" },
    { "lay", "lay.height" },
    { "lay", "lay.fill" },
    { "lay", "lay.delete" },
    { "lay", "lay.size" },
    { "lay", "lay.ratio" },
    { "lay", "lay.land" },
    { "lay", "lay.port" },
    { "lay", "lay.lay2" },
    { "lay", "lay.lay3" },
    { "lay", "lay.lay4" },
    { "lay", "lay.lay5" },
    { "lay", "lay.lay6" },
    { "lay", "lay.lay7" },
    { "lay", "lay.color" },
    { "lay", "lay.image" },
    { "lay", "lay.line" },
    { "lay", "lay.thick" },
    { "lay", "lay.saveas" },
    { "bmn", "bmn.layout" },
    { "els", "els.layout" },
};

// The position in this list is the kind number, and the position in a table is the index passed to
// Send. Kind 13 with index 2 is the third entry of kLoginWnd, "log.pass"; kind 23 with index 1 is
// "svm.nuse". Inserting or removing an entry in the middle shifts those after it and reports their
// clicks under other codes, so new codes belong at the end of a table and new kinds at the end of
// the list.
constexpr std::span<const TallyoCode> kKinds[] = {
    kLeftThumbWnd,
    kRightThumbWnd,
    kThumbListMenu,
    kTreeMenu,
    kThumbFullScreen,
    kImageWnd,
    kImageWndMenu,
    kFullScreenWnd,
    kSlideShowWnd,
    kConfigWnd,
    kThumbWndAccelerator,
    kImageWndAccelerator,
    kImportWnd,
    kLoginWnd,
    kPhotoBasket,
    kEditMenuWnd,
    kCompositionWnd,
    kRevisionWnd,
    kEffectWnd,
    kDecorationWnd,
    kQuickEditWnd,
    kEditListWnd,
    kEditWnd,
    kStoviaLoginWnd,
    kWebToPC,
    kLayout,
};

// Keeps the range check in TallyoCodes in step with the list. It compares the number only: two
// tables swapped in the list would still compile.
static_assert(std::size(kKinds) == kTallyoKindCount);

} // namespace

// Gives an empty span for an unknown kind, so a caller needs only one check, its index against the
// size. The span refers to constants with static storage and may be kept.
std::span<const TallyoCode> TallyoCodes(int kind)
{
    // With 26 kinds, 0 to 25 pass, while -1 and 26 come back empty instead of reading outside
    // kKinds.
    if (kind < 0 || kind >= kTallyoKindCount)
        return {};
    return kKinds[kind];
}

CTallyoManager& CTallyoManager::GetInstance()
{
    // Made on first use, and C++ guarantees one instance even if threads race here. Its destructor
    // runs at normal program exit and joins the sender.
    static CTallyoManager manager;
    return manager;
}

// An empty function selects settings::StatisticsBase. The function is kept rather than its result,
// so SendClick asks for the address anew at each click. No thread is started yet.
CTallyoManager::CTallyoManager(std::function<std::string()> statisticsBase)
    : m_base(statisticsBase ? std::move(statisticsBase) : std::function<std::string()>(settings::StatisticsBase))
{
}

// Drops the clicks still queued but lets a request already under way finish, so destruction can
// take as long as that request. Without the join the thread would go on using destroyed members,
// and destroying a joinable std::thread terminates the program.
CTallyoManager::~CTallyoManager()
{
    {
        // Released before the join: Run takes this lock again after its request, so holding it
        // here would leave both threads waiting for each other.
        std::lock_guard lock(m_lock);
        // Set under the lock, so Run cannot test the flag just before the change and then sleep
        // through the wake-up.
        m_stopping = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    // The thread is not joinable if no click was ever queued, and join would then throw.
    if (m_thread.joinable())
        m_thread.join();
}

std::string CTallyoManager::BuildUrl(const std::string& base, std::string_view code)
{
    // Only the code is encoded; the base and kQueryStart go in unchanged, so the base must already
    // be a valid start of an address.
    return base + kQueryStart + UrlEncode(code);
}

// Drops clicks it has no code for and ignores SendClick's result, so a caller learns nothing about
// a lost click.
void CTallyoManager::Send(int kind, int index)
{
    const auto codes = TallyoCodes(kind);
    // An unknown kind has size 0 and ends here too. For the four entries of kLoginWnd, 0 to 3 pass
    // and 4 is ignored.
    if (index < 0 || size_t(index) >= codes.size())
        return;
    SendClick(codes[size_t(index)].code);
}

// True means that the click was queued, not that it was delivered. False means there is no base
// address, the queue is full or the manager is stopping.
bool CTallyoManager::SendClick(std::string_view code)
{
    // Asked before the lock is taken, so a slow function does not hold up the sender or other
    // callers.
    const std::string base = m_base();
    if (base.empty())
        return false;
    {
        std::lock_guard lock(m_lock);
        // A full queue refuses the new click instead of waiting or pushing out an old one, so a
        // slow server can neither block the caller nor make the queue grow without limit.
        if (m_stopping || m_queue.size() >= kMaxQueued)
            return false;
        // Stores the finished address, so the caller's text need not outlive this call and a later
        // change of base does not affect clicks already queued.
        m_queue.push_back(BuildUrl(base, code));
        // Tested and started under the lock, so two first clicks at once cannot start two threads.
        // The new thread waits in Run for this lock and then finds the click already queued.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
    }
    // Signalled after the lock is released, so the woken sender does not run straight into a lock
    // still held here.
    m_wake.notify_one();
    return true;
}

// Body of the sender thread. It holds m_lock except while it sleeps in the wait and while a
// request runs, so changes to the queue and flags here are made under the lock.
void CTallyoManager::Run()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        // The condition is tested before sleeping and after each wake-up. A click queued before
        // the thread got here is therefore not missed, and a spurious wake-up does no harm.
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        // Tested before the queue, so a stop wins over waiting clicks.
        if (m_stopping)
            break;
        const std::string url = std::move(m_queue.front());
        m_queue.pop_front();
        // Raised before the lock is released. Otherwise WaitUntilIdle could find the queue empty
        // and the flag down while the last click is still being sent.
        m_sending = true;
        // The request runs unlocked, so SendClick can go on queuing during a slow reply.
        lock.unlock();
        SimpleHttp http(kAgent);
        http.AllowPlainHttp(true);
        http.SetHeader("Referer", kReferer);
        http.SetTimeoutSeconds(kTimeoutSeconds);
        // The result is ignored: a click that fails is lost and not tried again.
        http.Request(url);
        // Needed before the flag and the queue are touched, and the wait at the top of the loop
        // must be entered with the lock held.
        lock.lock();
        m_sending = false;
        // Waiting callers are woken only when nothing is left: of three queued clicks, the first
        // two finish without a signal and the third gives it.
        if (m_queue.empty())
            m_idle.notify_all();
    }
    m_sending = false;
    // Lets callers in WaitUntilIdle see m_stopping and return, since the loop was left without its
    // usual signal.
    m_idle.notify_all();
}

// Blocks until the queued clicks have been tried, whether or not they reached the server, or until
// the manager stops. It returns at once if nothing was queued, and clicks added meanwhile prolong
// the wait.
void CTallyoManager::WaitUntilIdle()
{
    std::unique_lock lock(m_lock);
    // Both parts are needed: the sender takes an address off the queue before requesting it, so an
    // empty queue alone does not mean that the work is done.
    m_idle.wait(lock, [this] { return m_stopping || (m_queue.empty() && !m_sending); });
}

// Stays true between clicks, because the thread sleeps rather than ends when the queue is empty.
// The lock is needed because SendClick assigns m_thread under it, possibly from another thread.
bool CTallyoManager::SenderStarted() const
{
    std::lock_guard lock(m_lock);
    return m_thread.joinable();
}

} // namespace account
