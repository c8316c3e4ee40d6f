#pragma once

#include "OsError.h"

#include <functional>
#include <string>
#include <variant>

// The want-to-read collection of the default library, as the reader's
// sample header uses it.
class WantToReadManaging {
public:
    using Result = std::variant<bool, OsError>;
    virtual ~WantToReadManaging() = default;
    // Starts observing the collection.
    virtual void start() = 0;
    // Adds or removes the book; nothing for an empty identifier. The change
    // comes back through the registered handlers.
    virtual void setInWantToRead(std::string const& assetID, bool inWantToRead) = 0;
    // One handler per book: called at once with whether the book is in the
    // collection, and again on every change.
    virtual void registerForWantToReadDidChange(std::string const& assetID, std::function<void(Result const&)> handler) = 0;
};
