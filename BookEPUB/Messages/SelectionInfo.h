#pragma once

#include "OsGeometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A text range shown as selected although the reader holds no selection:
// the passage a search result leads to, the passage being looked up. Values
// are fixed at construction and shared freely.
class SelectionInfo {
public:
    enum class PresentationLifecycle {
        // Stays until its client removes it.
        clientManaged,
        // Removed by the controller once its page is no longer shown.
        transient,
    };
    // Reserved identifiers.
    enum class Identifiers { search };

    // The identifier defaults to a new upper-case UUID.
    SelectionInfo(std::string selectionCFI, int64_t documentOrdinal, int64_t pageOffset, std::optional<std::vector<OsRect>> selectionRects,
        PresentationLifecycle lifecycle, std::optional<std::string> identifier = std::nullopt);
    // An empty client-managed selection, for containers that need one.
    SelectionInfo();

    std::string const& cfiLocation() const { return m_cfiLocation; }
    int64_t documentOrdinal() const { return m_documentOrdinal; }
    int64_t pageOffset() const { return m_pageOffset; }
    std::optional<std::vector<OsRect>> const& selectionRects() const { return m_selectionRects; }
    PresentationLifecycle lifecycle() const { return m_lifecycle; }
    std::string const& identifier() const { return m_identifier; }

    // All six properties; an absent rectangle list never equals an empty one.
    bool operator==(SelectionInfo const&) const = default;

    std::string description() const;

private:
    std::string m_cfiLocation;
    int64_t m_documentOrdinal { 0 };
    int64_t m_pageOffset { 0 };
    std::optional<std::vector<OsRect>> m_selectionRects;
    PresentationLifecycle m_lifecycle { PresentationLifecycle::clientManaged };
    std::string m_identifier;
};

char const* SelectionInfoPresentationLifecycleRawValue(SelectionInfo::PresentationLifecycle);
std::optional<SelectionInfo::PresentationLifecycle> SelectionInfoPresentationLifecycleFromRawValue(std::string_view);
char const* SelectionInfoIdentifiersRawValue(SelectionInfo::Identifiers);
std::optional<SelectionInfo::Identifiers> SelectionInfoIdentifiersFromRawValue(std::string_view);
