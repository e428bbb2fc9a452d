#include "xamlui/ElementTypes.h"

namespace XamlUi {

// The element classes add one RegisterElementKind row each here (and the storyboard reader
// and the shutdown of their process-wide state); until an element class exists its nodes
// build nothing.
void RegisterFrameworkElements()
{
}

} // namespace XamlUi
