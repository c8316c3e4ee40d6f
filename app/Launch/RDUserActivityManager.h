#pragma once

#include "OsObject.h"
#include "RDLibraryAsset.h"

#include <memory>
#include <string>

class OsUserActivity;
class RDAppSceneManager;
class RDSceneController;

inline constexpr char const* RDUserActivityTypeAssetReading = "com.kestrane.Folira.assetReading";
inline constexpr char const* RDUserActivityOpenBookIdentifierPrefix = "com.kestrane.Folira.openBook";
inline constexpr char const* RDUserActivityPlayAudiobookIdentifierPrefix = "com.kestrane.Folira.playAudiobook";
// What the system search hands back when the user picks one of our items,
// and the key of the item's identifier in its user information.
inline constexpr char const* OsSearchableItemActionType = "OsSearchableItemActionType";
inline constexpr char const* OsSearchableItemActivityIdentifier = "OsSearchableItemActivityIdentifier";
inline constexpr char const* OsUserActivityTypeBrowsingWeb = "OsUserActivityTypeBrowsingWeb";

// Keeps the user's current reading activity current while the application
// is in the foreground, and turns incoming activities (our reading
// activity, a system-search result, a web link) back into requests to open
// a book once the library and the first window are there. Main thread.
class RDUserActivityManager : public OsObject {
public:
    static std::shared_ptr<RDUserActivityManager> sharedInstance();

    std::shared_ptr<OsUserActivity> currentActivity() const { return m_currentActivity; }
    // The old activity resigns; the new one becomes current.
    void setCurrentActivity(std::shared_ptr<OsUserActivity>);

    // The person is reading this book: it becomes the current activity,
    // so that another device (or the system's suggestions) can continue it.
    void startReadingAsset(RDLibraryAsset const&);

    void willEnterForeground();
    void didEnterBackground();

    bool willContinueActivityWithType(std::string const& type, std::shared_ptr<RDSceneController> const&);
    // Whether the activity was taken.
    bool continueActivity(std::shared_ptr<OsUserActivity> const&, std::shared_ptr<RDSceneController> const&);

    // The asset identifier of a system-search item identifier, or nothing.
    static std::optional<std::string> assetIDFromSearchableItemIdentifier(std::string const&);
    static std::string persistentIdentifierForOpenBookActivityAsset(std::string const& assetID);
    static std::string persistentIdentifierForPlayAudiobookActivityWithAssetID(std::string const& assetID);

    std::shared_ptr<RDAppSceneManager> sceneManager() const;
    std::string className() const override { return "RDUserActivityManager"; }

private:
    RDUserActivityManager() = default;
    void continueOpenBookActivity(std::string const& assetID, std::shared_ptr<RDSceneController> const&);

    std::shared_ptr<OsUserActivity> m_currentActivity;
};
