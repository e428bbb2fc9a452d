#include "Effect/CEffectJob.h"

#include "Effect/ApplyEffectAlgorithm.h"
#include "workspace/CSurface.h"
#include "workspace/CWorkspace.h"

#include <vector>

namespace editor {

namespace {

// The shown size is worth computing first only when it saves at least half the work.
bool ComputeShownSizeFirst(CStateEffectFunction& function, SIZE image, SIZE shown)
{
    if (shown.cx <= 0 || shown.cy <= 0 || int64_t(shown.cx) * shown.cy * 2 > int64_t(image.cx) * image.cy)
        return false;
    for (const CStateEffectFunction* effect : function.GetChain())
        if (!effect || !effect->PreviewsShrunk())
            return false;
    return true;
}

// The nearest pixels: reading only the pixels it keeps, it costs a fraction of the effect on
// the shown size (interpolating cost as much as the effect).
std::unique_ptr<CSurface> Shrink(const CSurface& image, SIZE size)
{
    auto shrunk = std::make_unique<CSurface>(size.cx, size.cy);
    if (shrunk->IsEmpty())
        return nullptr;
    std::vector<int> columns(size_t(size.cx));
    for (int x = 0; x < size.cx; ++x)
        columns[size_t(x)] = int(int64_t(x) * image.GetWidth() / size.cx);
    for (int y = 0; y < size.cy; ++y) {
        const uint32_t* from = image.GetRow(int(int64_t(y) * image.GetHeight() / size.cy));
        uint32_t* to = shrunk->GetRow(y);
        for (int x = 0; x < size.cx; ++x)
            to[x] = from[columns[size_t(x)]];
    }
    return shrunk;
}

} // namespace

std::shared_ptr<CEffectJob> CEffectJob::Prepare(
    std::shared_ptr<CWorkspace> workspace, std::shared_ptr<CStateEffectFunction> function)
{
    if (!workspace || !function || !function->GetApplyEffectAlgorithm().CanRunDetached())
        return nullptr;
    const SIZE shown = workspace->GetScaledImageSize();
    // Without a working copy yet the current layer holds its pixels: the shown size is taken
    // from it, and the copy is made once that result is on the screen.
    CWorkspace::LayerRef source = workspace->GetCurrentLayer();
    const bool deferred = !workspace->HasWorkingLayer() && source.second && source.second->GetSurface()
        && ComputeShownSizeFirst(*function, source.second->GetSurface()->GetSize(), shown);
    if (!deferred)
        source = workspace->GetWorkingLayer();
    if (!source.second || !source.second->GetSurface())
        return nullptr;
    const CSurface& image = *source.second->GetSurface();
    std::shared_ptr<CEffectJob> job(new CEffectJob);
    job->m_shrunk = deferred || ComputeShownSizeFirst(*function, image.GetSize(), shown);
    job->m_image = job->m_shrunk ? Shrink(image, shown) : image.Clone();
    if (!job->m_image)
        return nullptr;
    job->m_shrunkSize = shown;
    job->m_source = deferred ? source.second : nullptr;
    job->m_index = source.first;
    job->m_generation = workspace->GetWorkingGeneration();
    job->m_workspace = std::move(workspace);
    job->m_function = std::move(function);
    return job;
}

CEffectJob::~CEffectJob() = default;

bool CEffectJob::Compute()
{
    if (!m_image || IsCancelled())
        return false;
    m_result = m_function->GetApplyEffectAlgorithm().RunChain(std::move(m_image), m_function->GetChain(), &m_state);
    return m_result && !IsCancelled();
}

CEffectJob::CommitResult CEffectJob::Commit(const CWorkspace* current, const bool* redraw)
{
    if (!m_result || IsCancelled() || current != m_workspace.get()
        || m_workspace->GetWorkingGeneration() != m_generation)
        return CommitResult::Dropped;
    if (m_shrunk) {
        if (m_source && m_workspace->GetCurrentLayer().second != m_source)
            return CommitResult::Dropped;
        const auto [index, layer] = m_workspace->GetWorkingLayer();
        m_image = layer && layer->GetSurface() ? layer->GetSurface()->Clone() : nullptr;
        if (!m_image)
            return CommitResult::Dropped;
        // The working copy may have been made just now.
        m_source = nullptr;
        m_index = index;
        m_generation = m_workspace->GetWorkingGeneration();
        m_shrunk = false;
        m_refining = true;
        m_state.percent.store(0);
        // A picture of another shape (a turn) would be drawn distorted: it waits for the layer.
        const SIZE size = m_result->GetSize();
        if (size.cx == m_shrunkSize.cx && size.cy == m_shrunkSize.cy) {
            m_workspace->ShowPreviewPicture(std::move(m_result));
            if (redraw && *redraw)
                m_workspace->SetModified(true);
        }
        m_result.reset();
        return CommitResult::Shown;
    }
    const bool shown
        = m_workspace->ReplaceLayer(m_index, std::make_unique<CBitmapLayer>(std::move(m_result)), redraw);
    if (redraw && *redraw && !shown)
        m_workspace->SetModified(true);
    if (auto* functions = m_workspace->GetFunctionHistory())
        functions->SetCurrent(m_function);
    m_workspace->OnEffectFinish(m_function.get(), nullptr);
    return CommitResult::Done;
}

} // namespace editor
