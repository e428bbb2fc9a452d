/*
 * Runs a camera filter in place on a clone of the picture and returns the clone, or null when
 * there is no result. The property supplies the filter record, and a callback links the library's
 * progress to the caller's sink, through which a run can be stopped.
 */
#include "Effect/Filter/VeloraCameraEffect.h"

#include "Effect/ApplyEffectAlgorithm.h"
#include "common/log/CLogEntry.h"
#include "workspace/CSurface.h"

#include <json/json.h>

using namespace common;

namespace editor {

namespace {

// The filter's progress, handed to the call's own sink; 99 is reported before 100.
int32_t CameraProgressCallback(int32_t percent, void* user)
{
    const auto* progress = static_cast<const imaging::Progress*>(user);
    bool go = true;
    if (percent == 100)
        go = progress->Report(99);
    // Report stands before `go` so that 100 is still reported after 99 was refused; the refusal is
    // kept and stops the run.
    go = progress->Report(percent) && go;
    return go ? 0 : camfilter::kCameraFilterStopped;
}

} // namespace

CVeloraCameraProperty::CVeloraCameraProperty(int32_t index, int32_t p1, int32_t p2, int32_t p3)
    : m_index(index)
    , m_p1(p1)
    , m_p2(p2)
    , m_p3(p3)
{
}

int CVeloraCameraProperty::Restore()
{
    // The four values are taken together or not at all, so an index never gets another preset's
    // parameters.
    if (Slot(1).intValue != 0) {
        m_index = Slot(1).intValue;
        m_p1 = Slot(2).intValue;
        m_p2 = Slot(3).intValue;
        m_p3 = Slot(4).intValue;
    }
    return 1;
}

int CVeloraCameraProperty::WriteValue(Json::Value& array) const
{
    // The order must stay the one Restore reads: index, then p1, p2, p3.
    for (int32_t v : { m_index, m_p1, m_p2, m_p3 })
        AppendTyped(array, "int", Json::Value(Json::Int(v)));
    return 1;
}

camfilter::CameraFilterParams CVeloraCameraProperty::FillFilterParams(const CSurface* surface) const
{
    camfilter::CameraFilterParams params;
    if (!surface)
        return params;
    params.index = m_index;
    // The record borrows the surface's pixels, so the surface must outlive the filter run.
    params.source = params.destination = surface->GetBits();
    params.width = surface->GetWidth();
    params.height = surface->GetHeight();
    params.sourceStride = params.destinationStride = surface->GetStride();
    params.p1 = m_p1;
    params.p2 = m_p2;
    params.p3 = m_p3;
    return params;
}

CVeloraCameraEffect::CVeloraCameraEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property)
    : CPropertyEffect(workspace, std::move(property), u"Velora Camera Effect")
{
    SetApplyEffectAlgorithm(std::make_unique<CApplyEffectGdiPlus>(this));
}

std::unique_ptr<CSurface> CVeloraCameraEffect::ApplyEffectImage(const CSurface& image, const imaging::Progress& progress)
{
    const auto* p = Property<CVeloraCameraProperty>();
    // The filter overwrites its source, so it gets a clone; a stopped or failed run then leaves
    // the caller's picture untouched.
    std::unique_ptr<CSurface> copy = image.Clone();
    if (!p || !copy)
        return nullptr;
    const camfilter::CameraFilterParams params = p->FillFilterParams(copy.get());
    const int32_t code = camfilter::RunCameraFilterPacked(
        &params, &CameraProgressCallback, const_cast<imaging::Progress*>(&progress));
    // A stopped run, or an index without a filter, is no result.
    if (code != camfilter::kCameraFilterDone) {
        if (code != camfilter::kCameraFilterStopped)
            ZP_LOG() << u"효과 적용 실패. 실패 에러 번호 : " << code;
        return nullptr;
    }
    return copy;
}

} // namespace editor
