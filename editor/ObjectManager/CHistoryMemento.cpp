#include "ObjectManager/CHistoryMemento.h"

#include "workspace/CSurface.h"

namespace editor {

std::shared_ptr<IHistoryState> IHistory::CreateState()
{
    std::shared_ptr<IHistoryState> state = MakeState();
    // The name is the base's part whatever the kind; the kind's own override adds the rest.
    IHistory::SaveState(state);
    SaveState(state);
    return state;
}

void IHistory::SaveState(const std::shared_ptr<IHistoryState>& state)
{
    if (state)
        state->m_name = m_name;
}

void IHistory::RestoreState(const std::shared_ptr<IHistoryState>& state)
{
    if (state)
        m_name = state->m_name;
}

void CHistoryMemento::SaveState(const std::shared_ptr<IHistoryState>& state)
{
    // The snapshot's name is left as it is: only CreateState copies it.
    if (auto* own = dynamic_cast<CHistoryMementoState*>(state.get())) {
        own->m_image = m_image;
        own->m_properties = m_properties;
    }
}

void CHistoryMemento::RestoreState(const std::shared_ptr<IHistoryState>& state)
{
    // The record keeps its name; image and properties come back.
    if (auto* own = dynamic_cast<CHistoryMementoState*>(state.get())) {
        m_image = own->m_image;
        m_properties = own->m_properties;
    }
}

bool CHistoryMemento::SetImage(const CSurface& image)
{
    if (!m_file.Write(image))
        return false;
    m_image = m_file.GetSerial();
    SetName(std::to_string(m_image));
    return true;
}

bool CHistoryMemento::SetImageInBackground(std::shared_ptr<const CSurface> image)
{
    if (!m_file.WriteInBackground(std::move(image)))
        return false;
    m_image = m_file.GetSerial();
    SetName(std::to_string(m_image));
    return true;
}

void CHistoryMemento::AddProperty(const std::shared_ptr<CEffectItem>& property)
{
    m_properties.push_back(property);
}

std::unique_ptr<CSurface> CHistoryMemento::LoadImage() const
{
    return m_file.Read();
}

} // namespace editor
