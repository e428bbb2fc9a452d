#pragma once

// Undo records and the snapshots they hand out of their state.

#include <memory>
#include <string>

namespace editor {

class IHistoryState {
public:
    virtual ~IHistoryState() = default;
    std::string m_name { "IHistoryState" };
};

class IHistory {
public:
    virtual ~IHistory() = default;
    virtual bool IsValid() const = 0;
    std::string GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    // A snapshot of this record's state: its name, then what the kind's SaveState adds.
    std::shared_ptr<IHistoryState> CreateState();
    // The base copies the name into the snapshot, and back; a kind's overrides copy only their
    // own part, and only into a snapshot of their own kind.
    virtual void SaveState(const std::shared_ptr<IHistoryState>& state);
    virtual void RestoreState(const std::shared_ptr<IHistoryState>& state);

protected:
    virtual std::shared_ptr<IHistoryState> MakeState() const { return std::make_shared<IHistoryState>(); }

private:
    std::string m_name;
};

// A record kind nothing makes; never valid.
class CBitmapHistory : public IHistory {
public:
    bool IsValid() const override { return false; }
};

using HistoryPtr = std::shared_ptr<IHistory>;

} // namespace editor
