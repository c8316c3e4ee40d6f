#pragma once

#include "OsObject.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

// The library state of one store item as the store screens and scripts read it.
struct MWUILibraryItemState {
    enum Library : uint64_t { NotPurchased = 0, InLibrary = 1, Purchasing = 2, Preordered = 3, Purchased = 4, Sideloaded = 5 };
    enum Download : uint64_t { Cloud = 0, Downloading = 1, Local = 2 };
    enum Play : uint64_t { NoAudiobook = 0, Playing = 1, Paused = 2 };

    std::string itemIdentifier;
    uint64_t library { NotPurchased };
    uint64_t download { Cloud };
    bool isSample { false };
    std::string readingProgress;
    bool wantToRead { false };
    bool isStreamable { false };
    bool isUpdateAvailable { false };
    uint64_t play { NoAudiobook };
    uint64_t seriesType { 0 };
    bool operator==(MWUILibraryItemState const&) const = default;
};

// What the state centre asks of the library side.
class MWUILibraryItemStateProviding {
public:
    virtual ~MWUILibraryItemStateProviding() = default;
    virtual void updateInterest(std::set<std::string> const& identifiers) = 0;
    virtual MWUILibraryItemState itemStateWithIdentifier(std::string const& identifier) = 0;
};

// Holds the items the store screens show, asks the provider for their states
// and forwards every pushed state to its listeners.
class MWUILibraryItemStateCenter : public OsObject {
public:
    using Listener = std::function<void(std::string const& identifier, MWUILibraryItemState const&)>;

    static std::shared_ptr<MWUILibraryItemStateCenter> initWithProvider(std::weak_ptr<MWUILibraryItemStateProviding> provider);

    // The screens declare what they show; the provider hears the whole set.
    void setItemsOfInterest(std::set<std::string> identifiers);
    std::set<std::string> itemsOfInterest() const;
    // The state now, asked of the provider (blocks while it derives it).
    MWUILibraryItemState stateForIdentifier(std::string const& identifier);
    std::optional<MWUILibraryItemState> lastPushedStateForIdentifier(std::string const& identifier) const;

    void updateItemWithIdentifier(std::string const& identifier, MWUILibraryItemState const& state);
    uint64_t addListener(Listener);
    void removeListener(uint64_t token);

    std::string className() const override { return "MWUILibraryItemStateCenter"; }

private:
    MWUILibraryItemStateCenter() = default;
    std::weak_ptr<MWUILibraryItemStateProviding> m_provider;
    mutable std::mutex m_lock;
    std::set<std::string> m_interest;
    std::map<std::string, MWUILibraryItemState> m_states;
    std::map<uint64_t, Listener> m_listeners;
    uint64_t m_nextToken { 1 };
};
