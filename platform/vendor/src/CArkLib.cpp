/*
 * Loads an archive engine from a module at run time and passes calls on to it. Create finds the
 * module's CreateArk export, asks it for an engine of this interface version, and keeps both
 * module and engine or neither. While there is no engine the other methods do nothing or return a
 * neutral value: no items, FALSE, nullptr, or the unknown format and not-opened codes.
 */
#include "ArkLib.h"

#include "libloaderapi.h"

CArkLib::~CArkLib()
{
    Destroy();
}

BOOL CArkLib::Create(LPCWSTR dllName)
{
    Destroy();
    m_module = LoadLibraryW(dllName);
    if (!m_module)
        return FALSE;
    auto create = reinterpret_cast<CreateArkFunction>(GetProcAddress(m_module, "CreateArk"));
    if (create)
        m_ark = create(kArkInterfaceVersion);
    // Reached when the export is missing as well as when it refuses the version; Destroy has
    // already cleared m_ark.
    if (!m_ark) {
        FreeLibrary(m_module);
        m_module = nullptr;
        return FALSE;
    }
    return TRUE;
}

void CArkLib::Destroy()
{
    if (m_ark) {
        // The engine's code lives in the module, so it must be released before FreeLibrary.
        m_ark->Close();
        m_ark->Release();
        m_ark = nullptr;
    }
    if (m_module) {
        FreeLibrary(m_module);
        m_module = nullptr;
    }
}

int CArkLib::CheckFormat(LPCWSTR path) const
{
    return m_ark ? m_ark->CheckFormat(path) : kArkFormatUnknown;
}

BOOL CArkLib::Open(LPCWSTR path, LPCWSTR password)
{
    return m_ark ? m_ark->Open(path, password) : FALSE;
}

void CArkLib::Close()
{
    if (m_ark)
        m_ark->Close();
}

BOOL CArkLib::IsOpen() const
{
    return m_ark ? m_ark->IsOpen() : FALSE;
}

LPCWSTR CArkLib::GetArchivePath() const
{
    return m_ark ? m_ark->GetArchivePath() : nullptr;
}

int CArkLib::GetItemCount() const
{
    return m_ark ? m_ark->GetItemCount() : 0;
}

const ArkItemRecord* CArkLib::GetItem(int index) const
{
    return m_ark ? m_ark->GetItem(index) : nullptr;
}

BOOL CArkLib::IsEncrypted() const
{
    return m_ark ? m_ark->IsEncrypted() : FALSE;
}

void CArkLib::SetPassword(LPCWSTR password)
{
    if (m_ark)
        m_ark->SetPassword(password);
}

BOOL CArkLib::ExtractItem(int index, LPCWSTR destFolder)
{
    return m_ark ? m_ark->ExtractItem(index, destFolder) : FALSE;
}

BOOL CArkLib::ExtractItem(int index, IArkSimpleOutStream* stream)
{
    return m_ark ? m_ark->ExtractItemToStream(index, stream) : FALSE;
}

int CArkLib::GetLastError() const
{
    return m_ark ? m_ark->GetLastError() : kArkErrNotOpened;
}
