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
        m_ark = create(ARK_SDK_VERSION);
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
    return m_ark ? m_ark->CheckFormat(path) : ARK_FF_UNKNOWN;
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

BOOL CArkLib::IsOpened() const
{
    return m_ark ? m_ark->IsOpened() : FALSE;
}

LPCWSTR CArkLib::GetFilePathName() const
{
    return m_ark ? m_ark->GetFilePathName() : nullptr;
}

int CArkLib::GetFileItemCount() const
{
    return m_ark ? m_ark->GetFileItemCount() : 0;
}

const SArkFileItem* CArkLib::GetFileItem(int index) const
{
    return m_ark ? m_ark->GetFileItem(index) : nullptr;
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

BOOL CArkLib::ExtractOneTo(int index, LPCWSTR destFolder)
{
    return m_ark ? m_ark->ExtractOneTo(index, destFolder) : FALSE;
}

BOOL CArkLib::ExtractOneTo(int index, IArkSimpleOutStream* stream)
{
    return m_ark ? m_ark->ExtractOneToStream(index, stream) : FALSE;
}

int CArkLib::GetLastError() const
{
    return m_ark ? m_ark->GetLastError() : ARK_ERR_NOT_OPENED;
}
