#pragma once

// The editor's start switches: one parameter object per known first argument, chosen by the
// factory from the argument vector. Their execute operation runs once at start and answers
// the start kind; the flags tell the main window its first screen.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace suite { class EditorDb; }

namespace editor {

class IUrlProtocolParameter;

// Start kinds of the command line.
constexpr int kStartNone = 0;
constexpr int kStartEditing = 1;
constexpr int kStartAdd = 2;
constexpr int kStartUrl = 3;
constexpr int kStartToolbar = 4;
constexpr int kStartLeave = -1;

class IParameter {
public:
    explicit IParameter(std::vector<std::u16string> arguments) : m_arguments(std::move(arguments)) { }
    virtual ~IParameter() = default;
    virtual std::u16string Name() const = 0;
    virtual int Execute() = 0;

    const std::vector<std::u16string>& Arguments() const { return m_arguments; }
    bool LayoutStart() const { return m_layoutStart; }
    bool OpenStart() const { return m_openStart; }

protected:
    std::vector<std::u16string> m_arguments;
    bool m_layoutStart { false };
    bool m_openStart { false };
};

class LayoutParameter : public IParameter {
public:
    using IParameter::IParameter;
    std::u16string Name() const override { return u"-layout"; }
    int Execute() override;
};

class EditingParameter : public IParameter {
public:
    using IParameter::IParameter;
    std::u16string Name() const override { return u"-editing"; }
    int Execute() override;
};

// "-add PATH": the photo goes into table editable when it is a regular file the editor opens.
class EditorAddParameter : public IParameter {
public:
    using IParameter::IParameter;
    std::u16string Name() const override { return u"-add"; }
    int Execute() override;

protected:
    // True when the path after the switch was added (or was there already).
    bool AddPhoto();
};

class IToolbarParameter : public EditorAddParameter {
public:
    using EditorAddParameter::EditorAddParameter;
    virtual int GetTabIndex() const { return 3; }
    virtual int GetPanelIndex() const { return 1; }
};

class ToolbarParameter : public IToolbarParameter {
public:
    using IToolbarParameter::IToolbarParameter;
    std::u16string Name() const override { return u"-toolbar"; }
    int Execute() override;
};

// A regular file (not a folder, device or dangling link) of a type the editor edits.
bool IsEditableFile(const std::u16string& path);

class ParameterFactory {
public:
    static ParameterFactory& GetInstance();
    static void DestroyInstance();

    std::shared_ptr<IParameter> Parse(const std::vector<std::u16string>& arguments);
    std::shared_ptr<IParameter> FindParameter(const std::vector<std::u16string>& arguments);
    std::shared_ptr<IParameter> GetCurrentParameter() const { return m_current; }
    // The current parameter when it is a well-formed "DIZ://" address, else empty.
    std::shared_ptr<IUrlProtocolParameter> GetUrlProtocolParameter() const;
    bool ShouldForwardToRunningInstance() const { return GetUrlProtocolParameter() != nullptr; }

private:
    bool BuildParameterMap(const std::vector<std::u16string>& arguments);
    void ClearParameterMap();

    std::map<std::u16string, std::shared_ptr<IParameter>> m_parameters;
    std::shared_ptr<IParameter> m_current;
};

// Photos named on the command line without a switch ("KelvoEditor a.jpg b.png"): the
// arguments that are editable files, made absolute against `startFolder`, in their order.
std::vector<std::u16string> PhotoArguments(const std::vector<std::u16string>& arguments, const std::u16string& startFolder);
// Puts the photos into table editable; the number now there.
int AddEditablePhotos(const std::vector<std::u16string>& photos);

// The start kind of an argument vector (element 0 the program); runs the matched parameter.
// No argument, an empty one or one that names no switch: kStartNone.
int DispatchArguments(const std::vector<std::u16string>& arguments);

} // namespace editor
