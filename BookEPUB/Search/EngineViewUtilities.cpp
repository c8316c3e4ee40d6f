#include "EngineViewUtilities.h"

#include "OsEvent.h"
#include "OsGestureRecognizer.h"

namespace {

// The toolkit has a long-press recogniser class but none of the private
// text-interaction ones: its web views select text inside the web engine.
std::optional<std::string> engineViewPlatformClass(std::string const& name)
{
    if (name == "OsLongPressGestureRecognizer")
        return name;
    return std::nullopt;
}

}

void restrictTouchTypes(OsGestureRecognizer& recognizer, std::vector<int64_t> const& rawTouchTypes)
{
    std::vector<OsTouchType> types;
    for (auto raw : rawTouchTypes)
        types.push_back(OsTouchType(raw));
    recognizer.setAllowedTouchTypes(std::move(types));
}

std::optional<std::string> const& textMultiTapRecognizerClass()
{
    static std::optional<std::string> const found = engineViewPlatformClass("OsTextMultiTapRecognizer");
    return found;
}

std::optional<std::string> const& textRefinementPanGestureRecognizerClass()
{
    static std::optional<std::string> const found = engineViewPlatformClass("OsTextRefinementPanGestureRecognizer");
    return found;
}

std::optional<std::string> const& variableDelayLoupeGestureClass()
{
    static std::optional<std::string> const found = engineViewPlatformClass("OsVariableDelayLoupeGesture");
    return found;
}

std::optional<std::string> const& textLongPressGestureRecognizerClass()
{
    static std::optional<std::string> const found = engineViewPlatformClass("OsLongPressGestureRecognizer");
    return found;
}
