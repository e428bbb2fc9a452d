/*
 * Turns the program's arguments into a start kind and, for some switches, rows in the editable
 * table. DispatchArguments asks the factory for the object whose name equals the first argument,
 * then executes it, which sets the flags read later. The factory remembers the last match, so the
 * caller can still reach it after the dispatch. Photos named without a switch take a separate path
 * through PhotoArguments and AddEditablePhotos.
 */
#include "StartParameters.h"

#include "CUrlProtocolMgr.h"
#include "PathText.h"
#include "suite/db/EditorDb.h"
#include "fileapi.h"

#include <array>
#include <string_view>
#include <sys/stat.h>

using namespace suite;

namespace editor {
namespace {

// What the editor opens and writes back; layered and multi-page formats stay with the viewer.
constexpr std::array<std::u16string_view, 9> kEditableExtensions { u"jpg", u"jpeg", u"jpe", u"jfif", u"png", u"bmp",
    u"dib", u"rle", u"gif" };

// Holds the factory in a function-local static, so it exists before its first use whatever the
// order of static initialisation.
std::unique_ptr<ParameterFactory>& Instance()
{
    static std::unique_ptr<ParameterFactory> instance;
    return instance;
}

} // namespace

bool IsEditableFile(const std::u16string& path)
{
    if (path.empty())
        return false;
    struct stat info {};
    if (stat(win32::NativePath(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const std::u16string extension = AsciiLower(ExtensionOf(path));
    if (extension.empty())
        return false;
    for (std::u16string_view known : kEditableExtensions) {
        // Comparing from index 1 skips the dot: ".JPG" was lowered to ".jpg" and matches "jpg". A
        // lone "." leaves empty text, which matches nothing.
        if (extension.compare(1, std::u16string::npos, known) == 0)
            return true;
    }
    return false;
}

int LayoutParameter::Execute()
{
    m_layoutStart = true;
    m_openStart = true;
    return kStartEditing;
}

int EditingParameter::Execute()
{
    m_layoutStart = false;
    m_openStart = true;
    return kStartEditing;
}

std::vector<std::u16string> PhotoArguments(const std::vector<std::u16string>& arguments, const std::u16string& startFolder)
{
    std::vector<std::u16string> photos;
    // Element 0 is the program itself.
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::u16string& argument = arguments[i];
        if (argument.empty())
            continue;
        // With start folder "/home/u", "a.jpg" becomes "/home/u/a.jpg"; an argument starting with
        // a slash stays as it is.
        const std::u16string path = argument.front() == u'/' ? argument : startFolder + u"/" + argument;
        if (IsEditableFile(path))
            photos.push_back(path);
    }
    return photos;
}

int AddEditablePhotos(const std::vector<std::u16string>& photos)
{
    EditorDb db;
    // Zero stands for an empty list as well as a database that did not open.
    if (photos.empty() || !db.Open())
        return 0;
    int present = 0;
    for (const std::u16string& photo : photos) {
        db.AddEditable(photo);
        // Asking the table back counts a photo that was there before, and leaves out one that did
        // not get in. A path listed twice counts twice.
        present += db.HasEditable(photo) ? 1 : 0;
    }
    db.Close();
    return present;
}

bool EditorAddParameter::AddPhoto()
{
    // A switch without a path means no file.
    if (m_arguments.size() < 3 || !IsEditableFile(m_arguments[2]))
        return false;
    return AddEditablePhotos({ m_arguments[2] }) == 1;
}

int EditorAddParameter::Execute()
{
    m_layoutStart = false;
    // The start kind is the same whether or not the photo got in; the open flag carries that
    // result.
    m_openStart = AddPhoto();
    return kStartAdd;
}

int ToolbarParameter::Execute()
{
    m_layoutStart = false;
    m_openStart = AddPhoto();
    return kStartToolbar;
}

ParameterFactory& ParameterFactory::GetInstance()
{
    if (!Instance())
        Instance() = std::make_unique<ParameterFactory>();
    return *Instance();
}

void ParameterFactory::DestroyInstance()
{
    // References from GetInstance end here; the next call makes a new factory with no current
    // parameter.
    Instance().reset();
}

std::shared_ptr<IParameter> ParameterFactory::Parse(const std::vector<std::u16string>& arguments)
{
    return FindParameter(arguments);
}

std::shared_ptr<IParameter> ParameterFactory::FindParameter(const std::vector<std::u16string>& arguments)
{
    if (arguments.size() <= 1)
        return nullptr;
    // The objects are rebuilt on each lookup because they carry a copy of the arguments.
    BuildParameterMap(arguments);
    const auto found = m_parameters.find(AsciiLower(arguments[1]));
    // The argument is lowered, so "-ADD" finds "-add". Without a match the earlier current
    // parameter stays.
    if (found == m_parameters.end() || !found->second)
        return nullptr;
    // This second owner keeps the match alive when the next build empties the map.
    m_current = found->second;
    return m_current;
}

std::shared_ptr<IUrlProtocolParameter> ParameterFactory::GetUrlProtocolParameter() const
{
    // The cast gives null for a different kind of parameter and for no parameter.
    auto url = std::dynamic_pointer_cast<IUrlProtocolParameter>(m_current);
    return url && url->IsUrl() ? url : nullptr;
}

bool ParameterFactory::BuildParameterMap(const std::vector<std::u16string>& arguments)
{
    ClearParameterMap();
    const std::shared_ptr<IParameter> made[] = { std::make_shared<LayoutParameter>(arguments),
        std::make_shared<EditingParameter>(arguments), std::make_shared<EditorAddParameter>(arguments),
        std::make_shared<ToolbarParameter>(arguments), std::make_shared<CUrlProtocolMgr>(arguments) };
    for (const auto& parameter : made)
        m_parameters[parameter->Name()] = parameter;
    return true;
}

void ParameterFactory::ClearParameterMap()
{
    // The keys stay with null pointers, hence the lookup's extra test of the pointer.
    for (auto& entry : m_parameters)
        entry.second.reset();
}

int DispatchArguments(const std::vector<std::u16string>& arguments)
{
    if (arguments.size() < 2 || arguments[1].empty())
        return kStartNone;
    const std::shared_ptr<IParameter> parameter = ParameterFactory::GetInstance().Parse(arguments);
    return parameter ? parameter->Execute() : kStartNone;
}

} // namespace editor
