/*
 * Start queues a job under a slot number, a worker decodes it outside the lock, and Take hands the
 * finished words to the caller. One mutex guards the queue, the slots and the counters, and one
 * condition variable serves both idle workers and waiting callers, so each change wakes them all.
 * Serial numbers tie a result to the request that asked for it.
 */
#include "slideshow/themes/PhotoPrefetch.h"

#include "gdiplus.h"

#include <algorithm>
#include <memory>

namespace viewer {

namespace slideshow {
namespace {

// Beside llvmpipe's own threads: a few decodes at once are enough to keep ahead of the frames.
int WorkerCount()
{
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may report 0, which still yields 2 workers; 6 cores give 3, and 8 or
    // more give 4.
    return std::clamp(cores / 2, 2, 4);
}

} // namespace

PhotoPrefetch::~PhotoPrefetch()
{
    // Clearing first frees the untaken pictures, and the threads must be joined before their
    // members are destroyed.
    Clear();
    StopWorkers();
}

PreparedPhoto PhotoPrefetch::Make(const Job& job)
{
    PreparedPhoto made;
    std::unique_ptr<Gdiplus::Image> image(job.resource ? job.resource->DecodePhoto(job.item) : nullptr);
    if (!image)
        return made;
    made.decoded = true;
    made.words = job.fit == Fit::Texture ? LoadTextureImage(image.get()) : PictureWords(image.get(), job.cap);
    return made;
}

void PhotoPrefetch::Start(IZPEPhotoResouce* resource, int slot, const PhotoItem& item, Fit fit, int cap)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_workers.empty())
        for (int i = WorkerCount(); i > 0; --i)
            m_workers.emplace_back([this] { Work(); });
    m_queue.erase(
        std::remove_if(m_queue.begin(), m_queue.end(), [slot](const Job& j) { return j.slot == slot; }), m_queue.end());
    Slot& s = m_slots[slot];
    FreeTextureImage(s.photo.words);
    s = Slot {};
    // A job already running cannot be pulled back. The new serial makes its late result a
    // mismatch, which Work frees. The resource pointer is kept as given, so the resource must
    // outlive its jobs.
    s.serial = ++m_serial;
    Job job;
    job.resource = resource;
    job.slot = slot;
    job.serial = s.serial;
    job.item = item;
    // The walk's images belong to the walk; the worker decodes from the path or bytes alone.
    job.item.image = nullptr;
    job.item.artImage = nullptr;
    job.fit = fit;
    job.cap = cap;
    m_queue.push_back(std::move(job));
    m_changed.notify_all();
}

void PhotoPrefetch::Work()
{
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        m_changed.wait(hold, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            return;
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        // Counted under the same lock as the pop, so Clear cannot find an empty queue and no
        // running job while one is in hand.
        ++m_running;
        hold.unlock();
        PreparedPhoto made = Make(job);
        hold.lock();
        --m_running;
        auto it = m_slots.find(job.slot);
        if (it != m_slots.end() && it->second.serial == job.serial) {
            it->second.photo = made;
            it->second.ready = true;
        } else {
            FreeTextureImage(made.words);
        }
        m_changed.notify_all();
    }
}

PreparedPhoto PhotoPrefetch::Take(int slot)
{
    std::unique_lock<std::mutex> hold(m_lock);
    auto it = m_slots.find(slot);
    if (it == m_slots.end())
        return {};
    const unsigned serial = it->second.serial;
    // The wait also ends when the slot is cleared or queued again, and the caller then gets an
    // empty record.
    m_changed.wait(hold, [&] {
        auto s = m_slots.find(slot);
        return s == m_slots.end() || s->second.serial != serial || s->second.ready;
    });
    it = m_slots.find(slot);
    if (it == m_slots.end() || it->second.serial != serial)
        return {};
    PreparedPhoto photo = it->second.photo;
    // Erasing without freeing passes the pixels to the caller, so a second Take finds no slot.
    m_slots.erase(it);
    return photo;
}

void PhotoPrefetch::Clear()
{
    std::unique_lock<std::mutex> hold(m_lock);
    m_queue.clear();
    // A running job may still store its picture, so the slots are freed only after the last one
    // ends.
    m_changed.wait(hold, [this] { return m_running == 0; });
    for (auto& [slot, s] : m_slots)
        FreeTextureImage(s.photo.words);
    m_slots.clear();
}

void PhotoPrefetch::StopWorkers()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& t : m_workers)
        t.join();
    m_workers.clear();
    m_stopping = false;
}

} // namespace slideshow

} // namespace viewer
