/*
 * Carries an effect from its start to its history record and back through undo. Run tells the
 * listener, which is the workspace itself, about the start, calls Execute, and then reports either
 * a cancel or a finish. CStateEffectFunction's Execute saves the states of the captured history
 * records and hands the work to its strategy, which calls back into ApplyEffect or
 * ApplyEffectImage. Undo puts the saved states back.
 */
#include "Effect/CBaseEffectFunction.h"

#include "Effect/ApplyEffectAlgorithm.h"
#include "Effect/CEffectItem.h"
#include "common/log/CLogEntry.h"
#include "ltkrn.h"
#include "workspace/CSurface.h"
#include "workspace/CWorkspace.h"

#include <string>
#include <string_view>

using namespace common;

namespace editor {

CBaseEffectFunction::CBaseEffectFunction(CWorkspace* workspace, const std::u16string& name)
    : m_workspace(workspace)
    , m_listener(workspace)
    , m_name(name)
{
}

HistoryPtr CBaseEffectFunction::Run(const bool* record, const bool* refresh)
{
    if (m_listener)
        m_listener->OnEffectStart(this);
    HistoryPtr result = Execute(m_workspace, record, refresh);
    if (m_listener) {
        // A failed effect that was not cancelled also ends in OnEffectFinish, with a null result,
        // as does an unrecorded run.
        if (m_cancelled)
            m_listener->OnEffectCancel(this);
        else
            m_listener->OnEffectFinish(this, result);
    }
    return result;
}

void CBaseEffectFunction::Undo()
{
    Revert(m_workspace);
}

void CBaseEffectFunction::NotifyProgress(int percent, bool* cancel)
{
    *cancel = false;
    if (m_listener)
        m_listener->OnEffectProgress(this, percent, cancel);
    // Cancelling sticks: once one call has asked for it, later calls answer cancel too, even if
    // the listener no longer does.
    if (*cancel)
        m_cancelled = true;
    else if (m_cancelled)
        *cancel = true;
}

CStateEffectFunction::CStateEffectFunction(CWorkspace* workspace, const std::u16string& name)
    : CStateEffectFunction(workspace, nullptr, name)
{
}

CStateEffectFunction::CStateEffectFunction(
    CWorkspace* workspace, std::shared_ptr<CEffectItem> property, const std::u16string& name)
    : CBaseEffectFunction(workspace, name)
    , m_property(std::move(property))
    , m_algorithm(std::make_unique<CApplyEffectLeadTools>(this))
{
    // The records are captured at construction, so undo works on the history as it stood then, not
    // as it is when the effect runs.
    if (workspace)
        m_captured = workspace->GetNewestHistory();
}

CStateEffectFunction::~CStateEffectFunction() = default;

int CStateEffectFunction::IsQuickEditable() const
{
    return m_property ? m_property->GetQuickEditable() : 0;
}

HistoryPtr CStateEffectFunction::Execute(CWorkspace* workspace, const bool* record, const bool* refresh)
{
    return ApplyViaAlgorithm(workspace, record && *record, refresh);
}

HistoryPtr CStateEffectFunction::Revert(CWorkspace* workspace)
{
    return RestoreStates(workspace);
}

int CStateEffectFunction::ApplyEffect(const imaging::PixelBuffer&, const imaging::Progress&)
{
    return 0;
}

// Null makes CApplyEffectGdiPlus give up, so an effect used with that strategy has to override
// this.
std::unique_ptr<CSurface> CStateEffectFunction::ApplyEffectImage(const CSurface&, const imaging::Progress&)
{
    return nullptr;
}

HistoryPtr CStateEffectFunction::ApplyViaAlgorithm(CWorkspace* workspace, bool record, const bool* refresh)
{
    SaveStates();
    return m_algorithm->ApplyToWorkspace(workspace, record, refresh);
}

// States are appended on each run, in the order of the captured records. With two records and two
// runs there are four states, and RestoreStates reads the first two, those from before the first
// run.
void CStateEffectFunction::SaveStates()
{
    for (const HistoryPtr& record : m_captured.Items())
        m_states.push_back(record->CreateState());
}

HistoryPtr CStateEffectFunction::RestoreStates(CWorkspace*)
{
    const auto& records = m_captured.Items();
    // Bounded by both lists, so an undo before any run restores nothing.
    for (size_t i = 0; i < records.size() && i < m_states.size(); ++i)
        records[i]->RestoreState(m_states[i]);
    return nullptr;
}

void CStateEffectFunction::SetApplyEffectAlgorithm(std::unique_ptr<IApplyEffectAlgorithm> algorithm)
{
    // A null strategy is refused and the current one kept, because ApplyViaAlgorithm calls it
    // without a check.
    if (!algorithm) {
        ZP_LOG() << u"pApplyEffect Null 포인터";
        return;
    }
    m_algorithm = std::move(algorithm);
}

imaging::Progress CStateEffectFunction::MakeProgress(EffectJobState* job)
{
    // With a job the callback touches only the job, not the effect or the canvas, so it can run on
    // another thread; the job must outlive it. Returning false asks the effect to stop.
    if (job)
        return imaging::Progress([job](int32_t percent) {
            job->percent.store(percent);
            return !job->cancel.load();
        });
    if (!GetWorkspace())
        return imaging::Progress();
    return imaging::Progress([this](int32_t percent) {
        bool cancel = false;
        NotifyProgress(percent, &cancel);
        if (cancel)
            SetCancelled();
        return !cancel;
    });
}

void CStateEffectFunction::LogFailure(int code, const char16_t* text, std::source_location where) const
{
    if (code == LT_SUCCESS || IsCancelled() || code == LTERR_USER_ABORT)
        return;
    // "CBrightnessEffect::ApplyEffect" out of the compiler's full signature.
    std::string function = where.function_name();
    function = function.substr(0, function.find('('));
    // "int editor::CBrightnessEffect::ApplyEffect" is cut after its last space. With no space,
    // rfind gives npos, and adding 1 wraps to 0, which keeps the whole name.
    function = function.substr(function.rfind(' ') + 1);
    constexpr std::string_view kNamespace = "editor::";
    if (function.compare(0, kNamespace.size(), kNamespace) == 0)
        function.erase(0, kNamespace.size());
    const std::string file = where.file_name();
    CLogEntry(std::u16string(file.begin(), file.end()).c_str(), function.c_str(), int(where.line()), CLogEntry::Logging)
        << text << code;
}

} // namespace editor
