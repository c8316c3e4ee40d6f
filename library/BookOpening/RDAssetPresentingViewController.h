#pragma once

#include <optional>
#include <string>

// The reader's presenting view controller: what the scenes ask of it about
// the book that was open last.
class RDAssetPresentingViewController {
public:
    // The last open book when it was confirmed as opened successfully;
    // otherwise nothing, and the stored last-book entry is removed.
    static std::optional<std::string> lastKnownSuccessfullyOpenBookID();
};
