// The online module's calls as programs link them: the module is opened on first use.

#include "online/Online.h"

#include "api/stovia/IStoviaDrive.h"
#include "win32/SystemLibrary.h"
#include "winuser.h"

#include <string>

using namespace cloud;

namespace {

// ModuleFile reads this while Module initialises its table, which happens once, so a path stored
// after the first call that reaches Module changes nothing.
std::string g_moduleFileForTests;

// What win32::LibraryCalls hands back to Module. The export's pointer may be called only when
// loaded is true.
struct Entry {
    GLIMMORA_LIBRARY_CALL(GlimmoraOnlineCalls)
    bool loaded { false };
};

std::string ModuleFile()
{
    if (!g_moduleFileForTests.empty())
        return g_moduleFileForTests;
    return win32::OwnModuleFile(GLIMMORA_ONLINE_MODULE_NAME, GLIMMORA_ONLINE_MODULE);
}

// The module's table; null when the module or its export is missing, or it is of another build.
const GlimmoraOnlineTable* Module()
{
    // A function-local static is initialised once, and threads that arrive during that wait for
    // it. A null result is kept as well, so a module that failed to open is not looked for again
    // in this process.
    static const GlimmoraOnlineTable* const table = [] {
        const Entry& entry
            = win32::LibraryCalls<Entry>(ModuleFile().c_str(), [](const win32::SystemLibrary& library, Entry& calls) {
                  return library.Bind(calls.GlimmoraOnlineCalls, "GlimmoraOnlineCalls");
              });
        const GlimmoraOnlineTable* calls = entry.loaded ? entry.GlimmoraOnlineCalls() : nullptr;
        // The size is the table's first member, so it can be read even when the rest is laid out
        // differently. A module built with one more function pointer reports a larger size and is
        // treated as absent.
        return calls && calls->size == sizeof(GlimmoraOnlineTable) ? calls : nullptr;
    }();
    return table;
}

// A notice of the module's workers, posted to the relay window: wParam the module's message,
// lParam its argument.
constexpr UINT kRelayedNotice = WM_APP + 0x4C1;
constexpr const char16_t* kRelayClass = u"GlimmoraOnlineRelay";

// The program's side of the module's cloud drive: a message-only window on the thread that made
// it carries the module's notices there.
class RelayedCloudDrive final : public online::ICloudDrive {
public:
    // The window comes before the module's drive because its handle is the context the relay posts
    // to. When a later step fails, returning null destroys the half-built object, and the
    // destructor copes with whichever members are still null.
    static std::unique_ptr<online::ICloudDrive> Open(const GlimmoraOnlineTable& module)
    {
        WNDCLASSW wc {};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = kRelayClass;
        RegisterClassW(&wc); // an existing class is reused
        auto drive = std::unique_ptr<RelayedCloudDrive>(new RelayedCloudDrive);
        // Messages posted to this window land in the queue of the thread that runs this line, so
        // that thread must keep dispatching messages or no notice arrives.
        drive->m_window = CreateWindowExW(
            0, kRelayClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        if (!drive->m_window)
            return nullptr;
        // Stored before the module's drive is opened, so that Proc can find this object from the
        // first notice on.
        SetWindowLongPtrW(drive->m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(drive.get()));
        drive->m_inner = module.OpenCloudDrive(Relay, drive->m_window);
        // The module gives null while another drive lives; the window just made then goes with the
        // object.
        if (!drive->m_inner)
            return nullptr;
        return drive;
    }

    // Deleting the inner drive signs it out and clears its relay, so the handle given as context
    // must stay valid until that is finished. A window can be destroyed only by the thread that
    // made it, so this object must end on the thread that called Open.
    ~RelayedCloudDrive() override
    {
        // The module's workers stop before the window goes.
        delete m_inner;
        if (m_window)
            DestroyWindow(m_window);
    }

    online::DriveSignIn SignIn(const std::u16string& userId, const std::string& cookie) override
    {
        return m_inner->SignIn(userId, cookie);
    }
    void SignOut() override { m_inner->SignOut(); }
    bool IsOpen() override { return m_inner->IsOpen(); }
    bool EventPossible() override { return m_inner->EventPossible(); }
    std::u16string DriveRoot() override { return m_inner->DriveRoot(); }
    bool SyncFolder(const std::u16string& mirrorFolder, std::vector<online::DriveEntry>& entries) override
    {
        return m_inner->SyncFolder(mirrorFolder, entries);
    }
    std::u16string ToDisplayPath(const std::u16string& mirrorPath) override
    {
        return m_inner->ToDisplayPath(mirrorPath);
    }
    bool IsInCacheFolder(const std::u16string& path) override { return m_inner->IsInCacheFolder(path); }
    void Deliver(unsigned message, uintptr_t argument) override { m_inner->Deliver(message, argument); }
    std::u16string FullSizePath(const std::u16string& thumbPath) override { return m_inner->FullSizePath(thumbPath); }
    bool DownloadFullSize(const std::u16string& thumbPath, online::IDriveDownloadListener* listener) override
    {
        return m_inner->DownloadFullSize(thumbPath, listener);
    }
    void ForgetDownloadListener(online::IDriveDownloadListener* listener) override
    {
        m_inner->ForgetDownloadListener(listener);
    }
    bool AlbumImagePaths(const std::u16string& imageId, std::vector<online::AlbumPhoto>& photos) override
    {
        return m_inner->AlbumImagePaths(imageId, photos);
    }
    bool MultiEditPhotos(const std::u16string& userId, const std::u16string& editId,
        std::vector<online::AlbumPhoto>& photos, std::u16string& message) override
    {
        return m_inner->MultiEditPhotos(userId, editId, photos, message);
    }
    bool ItemStamp(const std::u16string& cloudPath, std::u16string& stamp) override
    {
        return m_inner->ItemStamp(cloudPath, stamp);
    }
    std::u16string CachePath(const std::u16string& cloudPath, bool thumb) override
    {
        return m_inner->CachePath(cloudPath, thumb);
    }
    std::u16string FileStamp(const std::u16string& path) override { return m_inner->FileStamp(path); }
    bool DownloadToCache(const online::AlbumPhoto& photo, const std::u16string& target, bool last,
        online::IAlbumDownloadListener* listener) override
    {
        return m_inner->DownloadToCache(photo, target, last, listener);
    }
    void ForgetAlbumListener(online::IAlbumDownloadListener* listener) override
    {
        m_inner->ForgetAlbumListener(listener);
    }
    bool UploadFullSize(
        const std::u16string& fullSizePath, std::shared_ptr<online::IDriveUploadProgress> listener) override
    {
        return m_inner->UploadFullSize(fullSizePath, std::move(listener));
    }
    void RefreshFullSize(const std::u16string& fullSizePath) override { m_inner->RefreshFullSize(fullSizePath); }

private:
    RelayedCloudDrive() = default;

    // Runs on whichever thread the module calls from, so it uses only the window handle in the
    // context and touches no member of the drive. Posting queues the notice and returns without
    // waiting for its delivery; false tells the module that the notice was not queued.
    static bool Relay(void* context, unsigned message, uintptr_t argument)
    {
        return PostMessageW(static_cast<HWND>(context), kRelayedNotice, static_cast<WPARAM>(message),
                   static_cast<LPARAM>(argument))
            != FALSE;
    }

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // kRelayedNotice is 0x8000 + 0x4C1 = 0x84C1, within the range Windows leaves to
        // applications. The module's own number travels in wParam, so it cannot be mistaken for a
        // window message here.
        if (message == kRelayedNotice) {
            auto* drive = reinterpret_cast<RelayedCloudDrive*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            // The user data is null while the window is being created, and m_inner is null until
            // the module's OpenCloudDrive has returned. A notice dispatched in that time is
            // dropped.
            if (drive && drive->m_inner)
                drive->m_inner->Deliver(static_cast<unsigned>(wParam), static_cast<uintptr_t>(lParam));
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    HWND m_window { nullptr };
    // Owned through a raw pointer and deleted in the destructor. The forwarding methods use it
    // unchecked, because Open gives out a drive only once this is set.
    online::ICloudDrive* m_inner { nullptr };
};

} // namespace

namespace online {

bool Available()
{
    return Module() != nullptr;
}

void Exchange(const HttpRequest& request, HttpReply& reply)
{
    // Cleared first, so a reply object used for a second exchange keeps no headers or body of the
    // first.
    reply = {};
    if (const GlimmoraOnlineTable* module = Module())
        module->Exchange(request, reply);
    else
        reply.status = kNotOpened;
}

bool ParseUrl(const std::string& url, UrlParts& parts)
{
    // Without the module the caller gets empty parts and port 0, not what an earlier call left
    // there.
    parts = {};
    const GlimmoraOnlineTable* module = Module();
    return module && module->ParseUrl(url, parts);
}

std::string ResolveUrl(const std::string& base, const std::string& reference)
{
    // A local result keeps anything the module wrote before failing away from the caller.
    std::string resolved;
    const GlimmoraOnlineTable* module = Module();
    if (!module || !module->ResolveUrl(base, reference, resolved))
        return {};
    return resolved;
}

std::unique_ptr<IStoviaDrive> CreateStoviaDrive()
{
    const GlimmoraOnlineTable* module = Module();
    // The caller's unique_ptr takes over the raw pointer the module made. Its deleter needs the
    // complete type, hence the include of IStoviaDrive.h.
    return std::unique_ptr<IStoviaDrive>(module ? module->CreateStoviaDrive() : nullptr);
}

std::unique_ptr<ICloudDrive> OpenCloudDrive()
{
    const GlimmoraOnlineTable* module = Module();
    return module ? RelayedCloudDrive::Open(*module) : nullptr;
}

std::unique_ptr<IDriveUploader> CreateDriveUploader()
{
    const GlimmoraOnlineTable* module = Module();
    return std::unique_ptr<IDriveUploader>(module ? module->CreateDriveUploader() : nullptr);
}

void ResetModuleForTests()
{
    // This opens the module when it is not open yet, as the other test calls below do, so
    // UseModuleFileForTests has to come before them.
    if (const GlimmoraOnlineTable* module = Module())
        module->ResetForTests();
}

void TrustCertificateAuthorityForTests(const std::string& pemFile)
{
    if (const GlimmoraOnlineTable* module = Module())
        module->TrustCertificateAuthorityForTests(pemFile.c_str());
}

void UseCloudConfigForTests(const std::string& path)
{
    if (const GlimmoraOnlineTable* module = Module())
        module->UseCloudConfigForTests(path.c_str());
}

void UseModuleFileForTests(const char* path)
{
    // The path must not be null, since a std::string cannot be assigned from a null pointer. An
    // empty one makes ModuleFile choose the program's own module again.
    g_moduleFileForTests = path;
}

} // namespace online
