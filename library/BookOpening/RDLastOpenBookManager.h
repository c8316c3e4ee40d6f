#pragma once

#include "HXJSConfiguration.h"

#include "OsObject.h"
#include "OsValue.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The reopen thresholds that the store's configuration gives (days), and
// the dates it may override.
struct RDLastOpenBookConfiguration {
    std::optional<OsDate> dateSinceLastActiveOverride;
    double openBookDefaultBehaviorOverride { 1 };
    double openBookOpenBehaviorOverride { 7 };
    double openBookClosedSpreadBehaviorOverride { 3 };
    std::optional<OsDate> dateRequiredForActiveBook;
    bool operator==(RDLastOpenBookConfiguration const&) const = default;
};

// Remembers which books are open and whether each was confirmed open,
// writes the book to reopen to the standard defaults, and decides from the
// time spent in the background whether to forget it. Main thread only.
class RDLastOpenBookManager : public OsObject, public HXJSConfigurationObserving {
public:
    // Made once, with the scripts' configuration, whose changes it follows.
    static std::shared_ptr<RDLastOpenBookManager> sharedInstance();
    static RDLastOpenBookConfiguration configurationFrom(HXJSConfiguration const&);
    static std::shared_ptr<RDLastOpenBookManager> create(RDLastOpenBookConfiguration);

    static constexpr char const* backgroundTimeKey = "RDApplicationDidEnterBackgroundTimeKey";
    static constexpr char const* lastBookKey = "RDMainViewControllerLastBook";
    static constexpr char const* successfullyOpenedBookKey = "RDMainViewControllerSuccessfullyOpenedBook";
    static constexpr char const* lastBookSucceededKey = successfullyOpenedBookKey;
    static constexpr char const* mappingsKey = "RDSuccessfullyOpenedBookForAssetIDMappings";

    void updateLastOpenBookByRemovingAssetID(std::optional<std::string> const& removing, std::optional<std::string> const& adding);
    void updateSuccessfullyOpenedBookForAssetID(std::string const& assetID, bool successfullyOpenedBook);
    void removeSucessfullyOpenedBookAssetIDs(std::set<std::string> const&);
    bool lastKnownSuccessfullyOpenedBookForAssetID(std::string const&) const;
    void clearAllLastOpenBooks();
    void prewarmAppState();
    void saveCurrentBookState();
    bool canShowSpreadForAsset(std::string const&) const { return false; }
    // The configuration changed: the thresholds are read again.
    void javascriptConfigurationUpdated(RDLastOpenBookConfiguration);
    // On the main thread (hopping there when called elsewhere).
    void javascriptConfigurationUpdatedKeys(HXJSConfiguration&, std::set<std::string> const& keys) override;

    // 0 keep, 3 keep with the closed spread, 1 forget but show the spread,
    // 2 forget.
    int64_t currentBookOpenBehavior() const;
    bool canShowSpread();
    bool lastEngagedDateConsideredActive(std::optional<OsDate>) const;

    std::vector<std::string> const& lastOpenedBookAssetIDs() const { return m_lastOpenedBookAssetIDs; }
    RDLastOpenBookConfiguration const& config() const { return m_config; }
    std::string className() const override { return "RDLastOpenBookManager"; }

private:
    explicit RDLastOpenBookManager(RDLastOpenBookConfiguration);
    void clearCurrentBookIfNecessary();
    std::optional<std::string> computeAssetIDForSavingToUserDataLastBookKey() const;
    void updateLastOpenBookUserData();

    RDLastOpenBookConfiguration m_config;
    std::vector<std::string> m_lastOpenedBookAssetIDs;
    std::map<std::string, bool> m_sucessfullyOpenedBookForAssetID;
};
