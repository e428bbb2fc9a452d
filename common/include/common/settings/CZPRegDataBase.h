#pragma once

// Base of every option store: loaded from and saved to the registry as a whole.

namespace common {

class CZPRegDataBase {
public:
    virtual ~CZPRegDataBase() = default;
    virtual void Load() = 0;
    // notify 1 raises the store's "saved" event.
    virtual void Save(int notify) = 0;
    virtual int IsLoaded() const { return m_loaded; }

protected:
    int m_loaded { 0 };
};

} // namespace common
