#pragma once

#include "OsObject.h"
#include "OsValue.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Remembers which books are open and whether each was confirmed as opened
// successfully, and keeps the book to reopen at the next launch in the
// standard defaults. Main thread only.
class RDLastOpenBookManager : public OsObject {
public:
    static constexpr char const* lastBookKey = "RDMainViewControllerLastBook";
    static constexpr char const* lastBookSucceededKey = "RDMainViewControllerSuccessfullyOpenedBook";
    static constexpr char const* mappingsKey = "RDSuccessfullyOpenedBookForAssetIDMappings";
    static constexpr char const* backgroundTimeKey = "RDApplicationDidEnterBackgroundTimeKey";

    static std::shared_ptr<RDLastOpenBookManager> sharedInstance();

    void updateLastOpenBookByRemovingAssetID(std::optional<std::string> const& removing, std::optional<std::string> const& adding);
    void updateSuccessfullyOpenedBookForAssetID(std::string const& assetID, bool successfullyOpenedBook);
    // Forgets the marks of the books; when the saved last book is one of
    // them, its success flag goes too (the last-book key stays).
    void removeSucessfullyOpenedBookAssetIDs(std::set<std::string> const& assetIDs);
    // The stored mark of the book; false when it has none.
    bool lastKnownSuccessfullyOpenedBookForAssetID(std::string const& assetID) const;
    void clearAllLastOpenBooks();
    void saveCurrentBookState();

    std::vector<std::string> const& lastOpenedBookAssetIDs() const { return m_lastOpenedBookAssetIDs; }
    std::string className() const override { return "RDLastOpenBookManager"; }

private:
    RDLastOpenBookManager() = default;
    void updateLastOpenBookUserData();
    std::vector<std::string> m_lastOpenedBookAssetIDs;
    OsDictionary m_sucessfullyOpenedBookForAssetID;
};
