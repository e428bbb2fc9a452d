#pragma once

// A theme's photos made ready on worker threads ahead of the frame that first shows them: each
// photo decoded and drawn into the pixel words of its texture, so the render thread only uploads.
// Used only with a resource whose DecodePhoto may run on any thread; a picture not ready when its
// frame comes is waited for, so the show draws the same pictures in the same frames.

#include "slideshow/photos/IZPEPhotoResouce.h"
#include "slideshow/themes/GlTextureUtils.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace viewer {

namespace slideshow {

// What a worker made of a slot's photo.
struct PreparedPhoto {
    // The resource gave an image (possibly one that did not decode: its sides are then 0).
    bool decoded { false };
    // The words, bottom row first, at the texture's size; `words.width` and `words.height` carry
    // that size even when no pixels were drawn.
    TextureImage words;
};

class PhotoPrefetch {
public:
    // How a photo becomes words: as ImageToTexture draws it (at most `cap`, and 2000, a side), or
    // as LoadTextureImage does (at most 1000 a side, never below one pixel).
    enum class Fit { Image, Texture };

    PhotoPrefetch() = default;
    ~PhotoPrefetch();
    PhotoPrefetch(const PhotoPrefetch&) = delete;
    PhotoPrefetch& operator=(const PhotoPrefetch&) = delete;

    // Whether photos are made ahead for this resource.
    static bool Serves(IZPEPhotoResouce* resource) { return resource && resource->DecodesOnAnyThread(); }

    // Queues the slot's photo (a copy of the walk's item); jobs start in the order queued. A slot
    // queued again replaces its earlier picture.
    void Start(IZPEPhotoResouce* resource, int slot, const PhotoItem& item, Fit fit, int cap = kImageTextureSideCap);
    // The slot's picture, waiting for the workers to make it (the calling thread never decodes);
    // an empty record for a slot never queued. The caller frees the words.
    PreparedPhoto Take(int slot);
    // Drops queued jobs, waits for running ones and frees pictures nobody took.
    void Clear();

private:
    struct Job {
        IZPEPhotoResouce* resource { nullptr };
        int slot { 0 };
        unsigned serial { 0 };
        PhotoItem item;
        Fit fit { Fit::Image };
        int cap { 0 };
    };
    struct Slot {
        unsigned serial { 0 };
        bool ready { false };
        PreparedPhoto photo;
    };
    static PreparedPhoto Make(const Job& job);
    void Work();
    void StopWorkers();

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Job> m_queue;
    std::map<int, Slot> m_slots;
    unsigned m_serial { 0 };
    int m_running { 0 };
    bool m_stopping { false };
    std::vector<std::thread> m_workers;
};

} // namespace slideshow

} // namespace viewer
