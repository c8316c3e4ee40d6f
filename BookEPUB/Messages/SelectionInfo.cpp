#include "SelectionInfo.h"

#include "OsUUID.h"

#include <sstream>

SelectionInfo::SelectionInfo(std::string selectionCFI, int64_t documentOrdinal, int64_t pageOffset,
    std::optional<std::vector<OsRect>> selectionRects, PresentationLifecycle lifecycle, std::optional<std::string> identifier)
    : m_cfiLocation(std::move(selectionCFI))
    , m_documentOrdinal(documentOrdinal)
    , m_pageOffset(pageOffset)
    , m_selectionRects(std::move(selectionRects))
    , m_lifecycle(lifecycle)
    , m_identifier(identifier ? std::move(*identifier) : OsUUID::random().uuidString())
{
    for (auto& c : m_identifier) {
        if (!identifier && c >= 'a' && c <= 'f')
            c = char(c - 'a' + 'A');
    }
}

SelectionInfo::SelectionInfo()
    : SelectionInfo(std::string(), 0, 0, std::nullopt, PresentationLifecycle::clientManaged)
{
}

std::string SelectionInfo::description() const
{
    std::ostringstream out;
    out << "SelectionInfo(\n    cfiLocation: " << m_cfiLocation << "\n    documentOrdinal: " << m_documentOrdinal
        << "\n    pageOffset: " << m_pageOffset << "\n    selectionRects: ";
    if (!m_selectionRects) {
        out << "nil";
    } else {
        out << "[";
        for (size_t i = 0; i < m_selectionRects->size(); ++i)
            out << (i ? ", " : "") << (*m_selectionRects)[i];
        out << "]";
    }
    out << "\n    lifecycle: " << SelectionInfoPresentationLifecycleRawValue(m_lifecycle) << "\n    identifier: " << m_identifier << "\n)";
    return out.str();
}

char const* SelectionInfoPresentationLifecycleRawValue(SelectionInfo::PresentationLifecycle lifecycle)
{
    return lifecycle == SelectionInfo::PresentationLifecycle::transient ? "transient" : "clientManaged";
}

std::optional<SelectionInfo::PresentationLifecycle> SelectionInfoPresentationLifecycleFromRawValue(std::string_view raw)
{
    if (raw == "clientManaged")
        return SelectionInfo::PresentationLifecycle::clientManaged;
    if (raw == "transient")
        return SelectionInfo::PresentationLifecycle::transient;
    return std::nullopt;
}

char const* SelectionInfoIdentifiersRawValue(SelectionInfo::Identifiers)
{
    return "search";
}

std::optional<SelectionInfo::Identifiers> SelectionInfoIdentifiersFromRawValue(std::string_view raw)
{
    if (raw == "search")
        return SelectionInfo::Identifiers::search;
    return std::nullopt;
}
