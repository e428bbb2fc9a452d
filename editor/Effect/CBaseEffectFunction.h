#pragma once

// Effect functions: one undoable image operation on a canvas, run through its apply strategy,
// reporting start, progress (with a cancel answer), finish and cancel to a CEffectHandler.

#include "ObjectManager/IHistory.h"
#include "ObjectManager/CObjectList.h"
#include "imaging/PixelOps.h"

#include <atomic>
#include <memory>
#include <source_location>
#include <string>
#include <vector>

namespace editor {

class CBaseEffectFunction;
class CEffectItem;
class CSurface;
class CWorkspace;
class IApplyEffectAlgorithm;

class CEffectHandler {
public:
    virtual ~CEffectHandler() = default;
    virtual void OnEffectStart(CBaseEffectFunction*) { }
    virtual void OnEffectProgress(CBaseEffectFunction*, int /*percent*/, bool* cancel)
    {
        if (cancel)
            *cancel = false;
    }
    virtual void OnEffectFinish(CBaseEffectFunction*, const HistoryPtr&) { }
    virtual void OnEffectCancel(CBaseEffectFunction*) { }
};

// What a computation off the canvas's thread reports to: its own cancel token and percent.
struct EffectJobState {
    std::atomic<bool> cancel { false };
    std::atomic<int> percent { 0 };
};

class CBaseEffectFunction {
public:
    CBaseEffectFunction(CWorkspace* workspace, const std::u16string& name);
    virtual ~CBaseEffectFunction() = default;
    CBaseEffectFunction(const CBaseEffectFunction&) = delete;
    CBaseEffectFunction& operator=(const CBaseEffectFunction&) = delete;

    virtual CEffectItem* GetProperty() const { return nullptr; }
    virtual int IsQuickEditable() const { return 0; }
    virtual std::u16string GetName() const { return m_name; }
    virtual std::u16string GetText() const { return {}; }
    virtual HistoryPtr Execute(CWorkspace* workspace, const bool* record, const bool* refresh) = 0;
    virtual HistoryPtr Revert(CWorkspace*) { return nullptr; }

    // Start notice, Execute, then finish (or cancel when cancelled) notice.
    HistoryPtr Run(const bool* record, const bool* refresh);
    void Undo();
    void NotifyProgress(int percent, bool* cancel);
    void SetName(const std::u16string& name) { m_name = name; }
    CWorkspace* GetWorkspace() const { return m_workspace; }
    void SetCancelled() { m_cancelled = true; }
    bool IsCancelled() const { return m_cancelled; }

private:
    bool m_cancelled { false };
    CWorkspace* m_workspace;
    CEffectHandler* m_listener;
    std::u16string m_name;
};

class CStateEffectFunction : public CBaseEffectFunction {
public:
    CStateEffectFunction(CWorkspace* workspace, const std::u16string& name);
    CStateEffectFunction(CWorkspace* workspace, std::shared_ptr<CEffectItem> property, const std::u16string& name);
    ~CStateEffectFunction() override;

    CEffectItem* GetProperty() const override { return m_property.get(); }
    int IsQuickEditable() const override;
    HistoryPtr Execute(CWorkspace* workspace, const bool* record, const bool* refresh) override;
    HistoryPtr Revert(CWorkspace* workspace) override;

    std::shared_ptr<CEffectItem> GetPropertyPtr() const { return m_property; }
    // In place on the whole image: LT_SUCCESS (1), or a failure or stop code.
    virtual int ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress);
    // A new image made from the given one; null on failure or stop.
    virtual std::unique_ptr<CSurface> ApplyEffectImage(const CSurface& image, const imaging::Progress& progress);
    // The effects a strategy runs for this function: the function itself, or a macro's list.
    virtual std::vector<CStateEffectFunction*> GetChain() { return { this }; }
    // Whether the effect on a shrunk copy looks like its result shrunk, so that a preview may
    // show it on the shown size first: not for effects with sizes in pixels of their own.
    virtual bool PreviewsShrunk() const { return true; }
    HistoryPtr ApplyViaAlgorithm(CWorkspace* workspace, bool record, const bool* refresh);
    HistoryPtr RestoreStates(CWorkspace* workspace);

    void SetApplyEffectAlgorithm(std::unique_ptr<IApplyEffectAlgorithm> algorithm);
    IApplyEffectAlgorithm& GetApplyEffectAlgorithm() const { return *m_algorithm; }
    // The progress sink of one call: the canvas's handler when run on the canvas's thread, or
    // the job's own state when computed elsewhere.
    imaging::Progress MakeProgress(EffectJobState* job);
    // Logs a failed application unless it was stopped, naming the effect's function that failed.
    void LogFailure(int code, const char16_t* text = u"효과 적용 실패. 실패 에러 번호 : ",
        std::source_location where = std::source_location::current()) const;

protected:
    void SaveStates();

private:
    ObjectManager::CObjectList<HistoryPtr> m_captured;
    std::vector<std::shared_ptr<IHistoryState>> m_states;
    std::shared_ptr<CEffectItem> m_property;
    std::unique_ptr<IApplyEffectAlgorithm> m_algorithm;
};

using StateFunctionPtr = std::shared_ptr<CStateEffectFunction>;

} // namespace editor
