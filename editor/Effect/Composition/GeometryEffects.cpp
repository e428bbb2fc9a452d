/*
 * Holds the settings of the resize, crop, quarter-turn and free-rotation effects and applies them
 * to a surface. Each setting lives twice, as a typed member and in the numbered slots: setters
 * write both, Restore rebuilds members from the slots, and WriteValue lists the stored ones as
 * JSON in slot order, so these must change together. An effect's ApplyEffectImage reads its
 * property, works out the target size, rectangle, turn or scale, and passes the pixels to an
 * imaging function. The result code then goes through Finish, which yields a new surface, or a log
 * entry and null. The source image is never changed.
 */
#include "Effect/Composition/GeometryEffects.h"

#include "Effect/ApplyEffectAlgorithm.h"
#include "Effect/EffectItemFactory.h"
#include "common/log/CLogEntry.h"
#include "ltkrn.h"
#include "workspace/CSurface.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using namespace common;

namespace editor {

namespace {

// The largest 32-bit signed value as a double, so a computed side can be compared before it is
// cast to LONG; casting a value out of range is undefined.
constexpr double kLargestSide = 2147483647.0;
constexpr double kFullTurn = 360.0;

// Takes over the image and turns it into a surface only on LT_SUCCESS. The default argument is
// evaluated at the call, so the log names the effect that failed and not this helper.
std::unique_ptr<CSurface> Finish(imaging::PixelImage image, int result, const CStateEffectFunction& effect,
    std::source_location where = std::source_location::current())
{
    if (result != LT_SUCCESS) {
        effect.LogFailure(result, u"효과 적용 실패. 실패 에러 번호 : ", where);
        return nullptr;
    }
    return CreateSurfaceFromImage(std::move(image));
}

// Projects the point onto the line through a and b; t is its position along the segment, 0 at a
// and 1 at b. Outside that range the nearer end counts, inside it the perpendicular distance. For
// (3, 4) and the segment (0, 0) to (10, 0), t is 0.3 and the distance is 40 / 10 = 4.
double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double length = dx * dx + dy * dy;
    // A segment of no length is a single point; without this exit t would divide by zero.
    if (length == 0)
        return std::hypot(px - ax, py - ay);
    const double t = ((px - ax) * dx + (py - ay) * dy) / length;
    if (t < 0)
        return std::hypot(px - ax, py - ay);
    if (t > 1)
        return std::hypot(px - bx, py - by);
    return std::abs((px - ax) * dy - (py - ay) * dx) / std::sqrt(length);
}

} // namespace

// Mirrors the default mode and preset, so the slots agree with the members before any setter has
// run.
CResizeProperty::CResizeProperty()
{
    Slot(1).ushortValue = uint16_t(m_mode);
    Slot(3).uintValue = m_preset;
}

// Slot 2 changes its type with the mode: a size here, a double for a percentage, an unsigned
// integer for a file size. The mode in slot 1 must therefore be written with it. Only this mode
// uses the preset in slot 3.
void CResizeProperty::SetSize(SIZE size, uint32_t preset)
{
    m_mode = kToSize;
    m_size = size;
    m_preset = preset;
    Slot(1).ushortValue = uint16_t(m_mode);
    Slot(2).sizeValue = size;
    Slot(3).uintValue = preset;
}

void CResizeProperty::SetPercent(double percent)
{
    m_mode = kByPercent;
    m_percent = percent;
    Slot(1).ushortValue = uint16_t(m_mode);
    Slot(2).doubleValue = percent;
}

void CResizeProperty::SetFileSize(uint32_t bytes)
{
    m_mode = kToFileSize;
    m_fileSize = bytes;
    Slot(1).ushortValue = uint16_t(m_mode);
    Slot(2).uintValue = bytes;
}

// Reads the mode first because it decides how slot 2 is read. An unknown mode is read like a size
// but keeps its number, which makes CResizeEffect refuse it later.
int CResizeProperty::Restore()
{
    m_mode = Slot(1).ushortValue;
    if (m_mode == kByPercent) {
        m_percent = Slot(2).doubleValue;
    } else if (m_mode == kToFileSize) {
        m_fileSize = Slot(2).uintValue;
    } else {
        m_size = Slot(2).sizeValue;
        m_preset = Slot(3).uintValue;
        // A preset outside 602 to 616 becomes 602, so the stored width and height are used as they
        // are instead of a preset lookup.
        if (m_preset < kSizeField || m_preset > kLastPreset)
            m_preset = kSizeField;
    }
    return 1;
}

// The number of entries depends on the mode: two for a percentage or file size, three for a size,
// where the preset follows.
int CResizeProperty::WriteValue(Json::Value& array) const
{
    AppendTyped(array, "ushort", Json::Value(Json::UInt(m_mode)));
    if (m_mode == kByPercent) {
        AppendTyped(array, "double", Json::Value(m_percent));
    } else if (m_mode == kToFileSize) {
        AppendTyped(array, "uint", Json::Value(Json::UInt(m_fileSize)));
    } else {
        Json::Value size(Json::objectValue);
        size["cx"] = Json::Int(m_size.cx);
        size["cy"] = Json::Int(m_size.cy);
        AppendTyped(array, "size", size);
        AppendTyped(array, "uint", Json::Value(Json::UInt(m_preset)));
    }
    return 1;
}

std::u16string CResizeProperty::ToText() const
{
    if (m_mode == kByPercent)
        return RealText(m_percent) + u" %";
    if (m_mode == kToFileSize)
        return DecimalText(m_fileSize) + u" byte";
    // A preset is shown by its label; one without a label falls through to the plain width and
    // height.
    if (m_preset != kSizeField) {
        std::u16string label = EffectItemFactory::GetInstance().GetResizePreset(int(m_preset), m_size).label;
        if (!label.empty())
            return label;
    }
    return DecimalText(m_size.cx) + u" x " + DecimalText(m_size.cy);
}

// Multiplies as double, so large sides cannot overflow an int. For a 4000 x 3000 image, width 1000
// gives height 750, and height 600 gives width 800. A very flat picture can give 0, as the
// fraction is cut.
SIZE KeepAspectRatio(SIZE image, int width, int height, bool widthFromHeight)
{
    // An empty picture has no ratio: the sizes stay as given.
    if (image.cx <= 0 || image.cy <= 0)
        return { width, height };
    if (widthFromHeight)
        width = int(double(image.cx) * height / image.cy);
    else
        height = int(double(image.cy) * width / image.cx);
    return { width, height };
}

void CCutProperty::SetRect(const RECT& rect)
{
    m_rect = rect;
    Slot(1).rectValue = rect;
}

// Width divided by height. An unknown image size gives 1.0 before the preset is looked at, even
// for 602. Otherwise 602 gives 0.0, so a caller must test for it before dividing. 603 follows the
// image: 4000 x 3000 gives about 1.33.
double CCutProperty::GetRatio() const
{
    if (m_imageWidth == 0 || m_imageHeight == 0)
        return 1.0;
    switch (m_ratioPreset) {
    case 602: return 0.0;
    case 603: return double(m_imageWidth) / m_imageHeight;
    case 604: return 1.0;
    case 605: return 2.0 / 3.0;
    case 606: return 4.0 / 3.0;
    case 607: return 1.25;
    case 608: return 1.6;
    case 609: return 16.0 / 9.0;
    case 610: return 1.6;
    default: return 1.0;
    }
}

int CCutProperty::Restore()
{
    m_rect = Slot(1).rectValue;
    return 0;
}

// Only the rectangle is stored, as four edges; the ratio preset, crop size and image size do not
// survive a restore.
int CCutProperty::WriteValue(Json::Value& array) const
{
    Json::Value rect(Json::objectValue);
    rect["left"] = Json::Int(m_rect.left);
    rect["top"] = Json::Int(m_rect.top);
    rect["right"] = Json::Int(m_rect.right);
    rect["bottom"] = Json::Int(m_rect.bottom);
    AppendTyped(array, "rect", rect);
    return 1;
}

// Width and height are the differences of the edges: left 10 and right 110 show as 100.
std::u16string CCutProperty::ToText() const
{
    return u"시작 X : " + DecimalText(m_rect.left) + u", 시작 Y : " + DecimalText(m_rect.top) + u", 넓이 : "
        + DecimalText(m_rect.right - m_rect.left) + u", 높이 : " + DecimalText(m_rect.bottom - m_rect.top);
}

void CRotationProperty::SetValue(uint16_t kind)
{
    m_kind = kind;
    Slot(1).ushortValue = kind;
}

int CRotationProperty::Restore()
{
    m_kind = Slot(1).ushortValue;
    return 1;
}

int CRotationProperty::WriteValue(Json::Value& array) const
{
    AppendTyped(array, "ushort", Json::Value(Json::UInt(m_kind)));
    return 1;
}

// CRotationEffect::GetName returns this text, so an unknown kind also leaves the effect without a
// name.
std::u16string CRotationProperty::ToText() const
{
    switch (m_kind) {
    case kCounterClockwise: return u"-90도 회전";
    case kClockwise: return u"+90도 회전";
    case kMirror: return u"좌우반전";
    case kFlip: return u"상하반전";
    default: return {};
    }
}

CTinyRotationProperty::CTinyRotationProperty()
{
    Slot(1).doubleValue = m_angle;
    Slot(2).colorValue = m_background;
    Slot(3).boolValue = m_keepSize;
}

// Sets all three values or none: a refused angle leaves members and slots as they were. The
// negated test also refuses NaN, for which both comparisons are false.
void CTinyRotationProperty::SetValue(double angle, COLORREF background, bool keepSize)
{
    if (!(angle >= -kFullTurn && angle <= kFullTurn)) {
        ZP_LOG() << u"값 설정 범위 초과. 범위 : " << -360 << u" ~ " << 360 << u" 설정된 값 : " << u" 회전 각도 : "
                 << RealText(angle);
        return;
    }
    m_angle = angle;
    m_background = background;
    m_keepSize = keepSize;
    Slot(1).doubleValue = angle;
    Slot(2).colorValue = background;
    Slot(3).boolValue = keepSize;
}

int CTinyRotationProperty::Restore()
{
    m_angle = Slot(1).doubleValue;
    m_background = Slot(2).colorValue;
    m_keepSize = Slot(3).boolValue;
    return 1;
}

int CTinyRotationProperty::WriteValue(Json::Value& array) const
{
    AppendTyped(array, "double", Json::Value(m_angle));
    Json::Value colour(Json::objectValue);
    colour["red"] = Json::UInt(GetRValue(m_background));
    colour["green"] = Json::UInt(GetGValue(m_background));
    colour["blue"] = Json::UInt(GetBValue(m_background));
    AppendTyped(array, "color", colour);
    AppendTyped(array, "bool", Json::Value(m_keepSize));
    return 1;
}

std::u16string CTinyRotationProperty::ToText() const
{
    return u"각도" + std::u16string(m_angle > 0 ? u" +" : u" ") + RealText(m_angle) + u"도, 사진크기유지"
        + (m_keepSize ? u" On" : u" Off") + u", 배경색 Red : " + DecimalText(GetRValue(m_background)) + u" Green : "
        + DecimalText(GetGValue(m_background)) + u" Blue : " + DecimalText(GetBValue(m_background));
}

// Turns the four corners about (0, 0) with y pointing down, so positive angles go clockwise. A 400
// x 300 picture at 90 degrees gives left -300, top 0, right 0, bottom 400.
RECT GetRotatedBounds(int width, int height, double degrees)
{
    const double t = degrees * std::acos(-1.0) / 180.0;
    const double c = std::cos(t), s = std::sin(t);
    const double xs[4] = { 0, width * c, -height * s, width * c - height * s };
    const double ys[4] = { 0, width * s, height * c, width * s + height * c };
    // Starting from zero is right because the top-left corner stays at the origin and is always
    // inside the box.
    RECT r { 0, 0, 0, 0 };
    for (int i = 0; i < 4; ++i) {
        // Rounding to the nearest pixel absorbs the tiny errors of sine and cosine; at 90 degrees
        // the cosine is not exactly 0.
        const LONG x = LONG(std::floor(xs[i] + 0.5)), y = LONG(std::floor(ys[i] + 0.5));
        r.left = std::min(r.left, x), r.right = std::max(r.right, x);
        r.top = std::min(r.top, y), r.bottom = std::max(r.bottom, y);
    }
    return r;
}

// Takes the tighter of the two side ratios, so both sides fit. For 400 x 300 at 90 degrees the box
// is 300 x 400 and the scale is 300 / 400 = 0.75. Empty input gives 1.0.
double GetFitScale(int width, int height, const RECT& bounds)
{
    const double bw = bounds.right - bounds.left, bh = bounds.bottom - bounds.top;
    if (bw <= 0 || bh <= 0 || height <= 0)
        return 1.0;
    return double(width) / height < bw / bh ? width / bw : height / bh;
}

// Measures how far the two upper corners of the box lie from the turned top edge, and adds each
// distance twice to a side. For 100 x 100 at 45 degrees the box runs from -71 to 71: the right
// corner is 50.2 away and the left one 71, giving scales of about 2.00 and 2.42. At 0 degrees both
// are 1.
std::pair<double, double> GetCoverScale(int width, int height, double degrees, const RECT& bounds)
{
    const double t = degrees * std::acos(-1.0) / 180.0;
    const double ex = width * std::cos(t), ey = width * std::sin(t);
    const double top = bounds.top;
    // The sign of the angle decides which upper corner serves x and which serves y; the two swap
    // for a negative turn.
    const double xPoint = degrees >= 0 ? bounds.right : bounds.left;
    const double yPoint = degrees < 0 ? bounds.right : bounds.left;
    const double dx = DistanceToSegment(xPoint, top, 0, 0, ex, ey);
    const double dy = DistanceToSegment(yPoint, top, 0, 0, ex, ey);
    return { width > 0 ? (2 * dx + width) / width : 1.0, height > 0 ? (2 * dy + height) / height : 1.0 };
}

CResizeEffect::CResizeEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property)
    : CPropertyEffect(workspace, std::move(property), u"Resize Effect")
{
    SetApplyEffectAlgorithm(std::make_unique<CApplyEffectGdiPlus>(this));
}

std::unique_ptr<CSurface> CResizeEffect::ApplyEffectImage(const CSurface& image, const imaging::Progress& progress)
{
    const auto* p = Property<CResizeProperty>();
    if (!p)
        return nullptr;
    SIZE target {};
    if (p->GetMode() == CResizeProperty::kByPercent) {
        // A stored quick edit may carry any number: only sizes an int can hold are turned into one.
        const double w = p->GetPercent() * image.GetWidth() / 100, h = p->GetPercent() * image.GetHeight() / 100;
        // Written as a negation so that NaN is refused as well.
        if (!(w >= 0 && w < kLargestSide && h >= 0 && h < kLargestSide)) {
            ZP_LOG() << u"resize refused: no pixel size for this percentage";
            return nullptr;
        }
        // The cast cuts the fraction: 50 % of 4001 x 3000 gives 2000 x 1500. A side below one
        // pixel becomes 0 and is refused below.
        target = { LONG(w), LONG(h) };
    } else if (p->GetMode() == CResizeProperty::kToSize && p->GetPreset() == CResizeProperty::kSizeField) {
        target = p->GetSize();
    } else if (p->GetMode() == CResizeProperty::kToSize) {
        // A preset asks for the size it gives this picture, not the one it gave when stored.
        target = EffectItemFactory::GetInstance().GetResizePreset(int(p->GetPreset()), { image.GetWidth(), image.GetHeight() }).size;
    } else {
        // A target file size (only a stored quick edit can carry one) has no pixel size: refused
        // rather than shrinking the photo to nothing.
        ZP_LOG() << u"resize refused: no pixel size for mode " << p->GetMode();
        return nullptr;
    }
    // Catches what all branches can leave: an empty size field, a preset that gives no size, or a
    // percentage cut to 0.
    if (target.cx <= 0 || target.cy <= 0) {
        ZP_LOG() << u"resize refused: empty target for preset " << p->GetPreset();
        return nullptr;
    }
    // Starts as a failure, so Finish returns a surface only when the call has reported success.
    int result = LTERR_FAILURE;
    imaging::PixelImage resized = imaging::Resize(image.GetBuffer(), target.cx, target.cy, progress, &result);
    return Finish(std::move(resized), result, *this);
}

CCutEffect::CCutEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property)
    : CPropertyEffect(workspace, std::move(property), u"Cut Effect")
{
    SetApplyEffectAlgorithm(std::make_unique<CApplyEffectGdiPlus>(this));
}

// The rectangle is passed on as set or restored, without clamping to the image; the result code
// decides whether there is a picture.
std::unique_ptr<CSurface> CCutEffect::ApplyEffectImage(const CSurface& image, const imaging::Progress& progress)
{
    const auto* p = Property<CCutProperty>();
    if (!p)
        return nullptr;
    int result = LTERR_FAILURE;
    imaging::PixelImage cut = imaging::Crop(image.GetBuffer(), p->GetRect(), progress, &result);
    return Finish(std::move(cut), result, *this);
}

CRotationEffect::CRotationEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property)
    : CPropertyEffect(workspace, std::move(property), u"Rotation Effect")
{
    SetApplyEffectAlgorithm(std::make_unique<CApplyEffectGdiPlus>(this));
}

std::u16string CRotationEffect::GetName() const
{
    return GetProperty() ? GetProperty()->ToText() : std::u16string();
}

std::unique_ptr<CSurface> CRotationEffect::ApplyEffectImage(const CSurface& image, const imaging::Progress& progress)
{
    const auto* p = Property<CRotationProperty>();
    if (!p)
        return nullptr;
    // The default stands for kClockwise and for any unknown kind. A counter-clockwise quarter turn
    // is asked for as 270 degrees clockwise.
    imaging::QuarterTurn turn = imaging::QuarterTurn::Clockwise90;
    switch (p->GetKind()) {
    case CRotationProperty::kCounterClockwise: turn = imaging::QuarterTurn::Clockwise270; break;
    case CRotationProperty::kMirror: turn = imaging::QuarterTurn::FlipHorizontal; break;
    case CRotationProperty::kFlip: turn = imaging::QuarterTurn::FlipVertical; break;
    default: break;
    }
    int result = LTERR_FAILURE;
    imaging::PixelImage turned = imaging::Turn(image.GetBuffer(), turn, progress, &result);
    return Finish(std::move(turned), result, *this);
}

CTinyRotationEffect::CTinyRotationEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property)
    : CPropertyEffect(workspace, std::move(property), u"Tiny Rotation Effect")
{
    SetApplyEffectAlgorithm(std::make_unique<CApplyEffectGdiPlus>(this));
}

std::unique_ptr<CSurface> CTinyRotationEffect::ApplyEffectImage(const CSurface& image, const imaging::Progress& progress)
{
    const auto* p = Property<CTinyRotationProperty>();
    if (!p)
        return nullptr;
    // The property's range holds for set values only; a restored one is checked here.
    if (!(p->GetAngle() >= -kFullTurn && p->GetAngle() <= kFullTurn)) {
        LogFailure(LTERR_INV_PARAMETER);
        return nullptr;
    }
    const int w = image.GetWidth(), h = image.GetHeight();
    const RECT bounds = GetRotatedBounds(w, h, p->GetAngle());
    double sx = 1.0, sy = 1.0;
    // Keeping the size uses one scale for both axes, so proportions hold; covering may stretch x
    // and y differently.
    if (p->GetKeepSize()) {
        sx = sy = GetFitScale(w, h, bounds);
    } else {
        std::tie(sx, sy) = GetCoverScale(w, h, p->GetAngle(), bounds);
    }
    const COLORREF c = p->GetBackground();
    // COLORREF keeps red in the lowest byte, while the fill wants opaque alpha on top, then red,
    // green and blue: red 255, green 128, blue 0 becomes 0xFFFF8000.
    const uint32_t fill = 0xFF000000u | uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    int result = LTERR_FAILURE;
    imaging::PixelImage turned = imaging::RotateScaled(image.GetBuffer(), p->GetAngle(), sx, sy, fill, progress, &result);
    return Finish(std::move(turned), result, *this);
}

} // namespace editor
