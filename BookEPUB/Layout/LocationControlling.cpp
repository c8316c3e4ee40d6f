#include "LocationControlling.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<JSMessage, std::string_view>, 11> jsMessageNames { {
    { JSMessage::readAloud, "readAloudHandler" },
    { JSMessage::mediaPlayback, "mediaPlaybackStateChanged" },
    { JSMessage::selectionChange, "selectionChange" },
    { JSMessage::selectionCleared, "selectionCleared" },
    { JSMessage::visibleCFIUpdate, "cfiUpdate" },
    { JSMessage::expandContent, "expandContent" },
    { JSMessage::showFootnote, "showAside" },
    { JSMessage::toggleBookmark, "toggleBookmark" },
    { JSMessage::turnPage, "turnPage" },
    { JSMessage::checkOperation, "checkOperation" },
    { JSMessage::performOperation, "performOperation" },
} };

}

std::string_view messageName(JSMessage message)
{
    for (auto const& [value, name] : jsMessageNames)
        if (value == message)
            return name;
    return {};
}

std::optional<JSMessage> JSMessageFromName(std::string_view name)
{
    for (auto const& [value, text] : jsMessageNames)
        if (text == name)
            return value;
    return std::nullopt;
}

OsStatus LocationControlling::moveToHref(std::string const& href)
{
    return OsError("BookEPUB.LocationControlling", 1, "no location controller moves to " + href);
}
