/*
 * Builds a tree of UI elements from a document and finds elements and storyboards in it by name.
 * Load or LoadText fills m_document, and Build must come afterwards, since it walks that document.
 * Nodes for which the factory makes nothing are still searched for children and may be
 * storyboards. Elements without a parent are held in m_topLevel, and m_root points to one of them.
 */
#include "xamlui/XamlLoader.h"

#include "xamlui/ElementTypes.h"
#include "xamlui/UIElement.h"
#include "xamlui/XamlUi.h"
#include "xamlui/ZipManager.h"

namespace XamlUi {

namespace {

constexpr char16_t kDocumentFolder[] = u"Xamls/";
constexpr char16_t kStoryboardName[] = u"Storyboard";
constexpr char16_t kLocalControlType[] = u"XamlUi::LocalControl";

} // namespace

XamlLoader::XamlLoader() = default;

XamlLoader::~XamlLoader()
{
    // Newest first, so a root goes before elements that were placed beside it earlier.
    m_root = nullptr;
    // Removed one at a time, because clearing a container in one go does not promise this order.
    while (!m_topLevel.empty())
        m_topLevel.pop_back();
    m_storyboards.clear();
}

// The name is taken relative to the document folder: "Main.xaml" is looked up as
// "Xamls/Main.xaml". When the entry is missing, the document loaded before stays as it was.
bool XamlLoader::Load(const std::u16string& name)
{
    m_path = kDocumentFolder + name;
    const auto* bytes = ZipManager::GetInstance()->GetEntryBytes(m_path);
    if (!bytes)
        return false;
    return m_document.ParseBytes(bytes->data(), bytes->size());
}

bool XamlLoader::LoadText(std::u16string_view text)
{
    return m_document.ParseText(text);
}

// The result can be null, and both callers test for it.
UIElement* XamlLoader::MakeElement(XElement* node)
{
    return FeFactoriesManager::GetInstance()->CreateElement(*node);
}

void XamlLoader::Build()
{
    if (UIElement* element = MakeElement(&m_document)) {
        m_topLevel.emplace_back(element);
        element->SetLoader(this);
        element->SetParentWindow(m_parent);
        // Attach comes after the loader and the parent window are set, so both are in place while
        // the element reads its node.
        element->Attach(&m_document);
        m_root = element;
    }
    std::vector<XElement*> children;
    m_document.GetChildren(children);
    // m_root is read anew on each turn. If the document node made no element, the first one built
    // below it becomes the root, and the following children are placed under that.
    for (XElement* child : children)
        BuildNode(child, m_root);
}

// Makes the element, places it, attaches it and only then goes on to the child nodes, so a parent
// is attached before its children are built.
void XamlLoader::BuildNode(XElement* node, UIElement* parent)
{
    UIElement* element = MakeElement(node);
    if (element) {
        element->SetLoader(this);
        if (parent) {
            parent->AddChildElement(element);
        } else {
            m_topLevel.emplace_back(element);
            element->SetParentWindow(m_parent);
            m_root = element;
        }
        element->Attach(node);
    }
    std::vector<XElement*> children;
    node->GetChildren(children);
    // A node without an element passes null down, so elements below it become top-level and do not
    // join the nearest element above.
    for (XElement* child : children)
        BuildNode(child, element);

    // The prefix is already resolved, so the test depends on the namespace and not on how the
    // document spells it. Without a registered reader the storyboard is skipped.
    if (!element && node->GetName() == kStoryboardName && node->GetNamespace() == PresentationNamespace) {
        if (StoryboardReader reader = GetStoryboardReader()) {
            if (StoryboardItem* storyboard = reader(this, node))
                m_storyboards.emplace_back(storyboard);
        }
    }
}

// Searches depth first and includes the start itself, so a parent is found before a child of the
// same name.
UIElement* XamlLoader::FindElementByName(std::u16string_view name, UIElement* start)
{
    if (!start)
        return nullptr;
    if (start->GetName() == name)
        return start;
    std::vector<UIElement*> children;
    start->GetChildElements(children);
    for (UIElement* child : children) {
        if (UIElement* found = FindElementByName(name, child))
            return found;
    }
    return nullptr;
}

// Each step is searched at any depth below the element found before: "a.b" finds a, then b
// somewhere within it. A missing step ends the walk with null. An empty path gives the root.
UIElement* FindElementByPath(UIElement* root, std::u16string_view path)
{
    UIElement* current = root;
    size_t start = 0;
    while (current && start <= path.size()) {
        size_t dot = path.find(u'.', start);
        std::u16string_view step
            = path.substr(start, dot == std::u16string_view::npos ? std::u16string_view::npos : dot - start);
        // One past the end stops the loop after the last step; the size itself would still pass
        // the loop test.
        start = dot == std::u16string_view::npos ? path.size() + 1 : dot + 1;
        if (step.empty())
            continue;
        // A local control has a document of its own, so the step is looked up by its inner loader.
        // Without one the path cannot go on.
        if (current->IsKindOf(kLocalControlType)) {
            XamlLoader* inner = current->GetContentLoader();
            current = inner ? inner->FindElementByPath(step) : nullptr;
        } else {
            current = XamlLoader::FindElementByName(step, current);
        }
    }
    return current;
}

UIElement* XamlLoader::FindElementByPath(std::u16string_view path)
{
    return XamlUi::FindElementByPath(m_root, path);
}

// The first storyboard of that name wins. The pointer is borrowed and ends with the loader.
StoryboardItem* XamlLoader::FindStoryboard(std::u16string_view name) const
{
    for (const auto& storyboard : m_storyboards) {
        if (storyboard->GetStoryboardName() == name)
            return storyboard.get();
    }
    return nullptr;
}

} // namespace XamlUi
