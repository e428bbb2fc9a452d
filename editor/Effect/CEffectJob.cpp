#include "Effect/CEffectJob.h"

#include "Effect/ApplyEffectAlgorithm.h"
#include "workspace/CSurface.h"
#include "workspace/CWorkspace.h"

namespace editor {

std::shared_ptr<CEffectJob> CEffectJob::Prepare(
    std::shared_ptr<CWorkspace> workspace, std::shared_ptr<CStateEffectFunction> function)
{
    if (!workspace || !function || !function->GetApplyEffectAlgorithm().CanRunDetached())
        return nullptr;
    const auto [index, layer] = workspace->GetWorkingLayer();
    if (!layer || !layer->GetSurface())
        return nullptr;
    std::shared_ptr<CEffectJob> job(new CEffectJob);
    job->m_image = layer->GetSurface()->Clone();
    if (!job->m_image)
        return nullptr;
    job->m_workspace = std::move(workspace);
    job->m_function = std::move(function);
    job->m_index = index;
    job->m_generation = job->m_workspace->GetWorkingGeneration();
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

bool CEffectJob::Commit(const CWorkspace* current, const bool* redraw)
{
    if (!m_result || IsCancelled() || current != m_workspace.get()
        || m_workspace->GetWorkingGeneration() != m_generation)
        return false;
    const bool shown
        = m_workspace->ReplaceLayer(m_index, std::make_unique<CBitmapLayer>(std::move(m_result)), redraw);
    if (redraw && *redraw && !shown)
        m_workspace->SetModified(true);
    if (auto* functions = m_workspace->GetFunctionHistory())
        functions->SetCurrent(m_function);
    m_workspace->OnEffectFinish(m_function.get(), nullptr);
    return true;
}

} // namespace editor
