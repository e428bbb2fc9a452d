#pragma once

// Queued request/reply pairs of the communicator, kept under an id while they cross threads.
// The registry owns what it holds: removing an id deletes its records.

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace cloud {

class DataObject;

class RequestRegistry {
public:
    // What Lookup hands out: the records stay the registry's.
    using Pair = std::pair<DataObject*, DataObject*>;

    static RequestRegistry* GetInstance();
    // Deletes the instance (without deleting what is still registered: callers Clear first);
    // the next GetInstance starts over at id 1.
    static void Destroy();

    ~RequestRegistry();

    bool Init() { return true; }
    // 0 when both are null; else the new id.
    int Register(std::unique_ptr<DataObject> request, std::unique_ptr<DataObject> reply);
    Pair Lookup(int id) const;
    // The worker marks a pair once its request ran; only a marked pair is delivered, so a
    // message left over from before a Stop cannot hand out a new pair that took its id.
    void MarkCompleted(int id);
    bool IsCompleted(int id) const;
    void Remove(int id);
    void Clear();

private:
    RequestRegistry() = default;

    mutable std::mutex m_lock;
    int m_lastId { 0 };
    struct Entry {
        std::unique_ptr<DataObject> request;
        std::unique_ptr<DataObject> reply;
        bool completed { false };
    };
    std::map<int, Entry> m_entries;
};

} // namespace cloud
