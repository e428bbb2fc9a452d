#pragma once

// Watches the folders the tree has expanded (inotify) so that folders made, removed or
// renamed behind its back appear and disappear.

#include <map>
#include <string>
#include <vector>

namespace viewer {

class FolderWatch {
public:
    struct Change {
        std::u16string folder; // the watched folder
        std::u16string name; // the child folder's name
        bool added { false };
    };

    FolderWatch();
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    void Watch(const std::u16string& folder);
    void Unwatch(const std::u16string& folder);
    bool IsWatching(const std::u16string& folder) const;
    // Waits at most `timeoutMs` for something to read (0: only what is there), then reads
    // everything pending. Only changes of child folders are reported.
    std::vector<Change> Read(int timeoutMs = 0);

private:
    int m_fd { -1 };
    std::map<int, std::u16string> m_folders;
};

} // namespace viewer
