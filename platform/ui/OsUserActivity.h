#pragma once

#include "OsObject.h"
#include "OsResult.h"
#include "OsURL.h"
#include "OsValue.h"

#include <memory>
#include <optional>
#include <string>

// Something the user is doing that the application can continue later or
// elsewhere: a type the application recognises, a title and the information
// needed to resume. Scenes save one as their state-restoration activity.
// The user information must be storable in a property list (no nulls) for
// the activity to survive a restart.
class OsUserActivity : public OsObject {
public:
    static std::shared_ptr<OsUserActivity> create(std::string activityType);

    std::string const& activityType() const { return m_activityType; }
    std::string const& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    OsDictionary const& userInfo() const { return m_userInfo; }
    void setUserInfo(OsDictionary userInfo) { m_userInfo = std::move(userInfo); }
    // Adds or replaces the given entries.
    void addUserInfoEntries(OsDictionary const&);
    std::optional<OsURL> const& webpageURL() const { return m_webpageURL; }
    void setWebpageURL(std::optional<OsURL> url) { m_webpageURL = std::move(url); }
    std::string const& persistentIdentifier() const { return m_persistentIdentifier; }
    void setPersistentIdentifier(std::string identifier) { m_persistentIdentifier = std::move(identifier); }
    std::string const& targetContentIdentifier() const { return m_targetContentIdentifier; }
    void setTargetContentIdentifier(std::string identifier) { m_targetContentIdentifier = std::move(identifier); }

    bool isEligibleForHandoff() const { return m_eligibleForHandoff; }
    void setEligibleForHandoff(bool value) { m_eligibleForHandoff = value; }
    bool isEligibleForSearch() const { return m_eligibleForSearch; }
    void setEligibleForSearch(bool value) { m_eligibleForSearch = value; }
    bool isEligibleForPrediction() const { return m_eligibleForPrediction; }
    void setEligibleForPrediction(bool value) { m_eligibleForPrediction = value; }
    bool isEligibleForPublicIndexing() const { return m_eligibleForPublicIndexing; }
    void setEligibleForPublicIndexing(bool value) { m_eligibleForPublicIndexing = value; }

    // The current activity is the one the user is engaged in; one at a time.
    void becomeCurrent();
    void resignCurrent();
    bool isCurrent() const;
    static std::shared_ptr<OsUserActivity> currentActivity();
    // An invalidated activity can no longer become current.
    void invalidate();
    bool isValid() const { return m_valid; }

    // The stored form: type, title, user information, web page URL,
    // identifiers and eligibility.
    OsDictionary dictionaryRepresentation() const;
    static OsResult<std::shared_ptr<OsUserActivity>> fromDictionaryRepresentation(OsDictionary const&);

    std::string description() const;

private:
    OsUserActivity() = default;
    std::string m_activityType;
    std::string m_title;
    OsDictionary m_userInfo;
    std::optional<OsURL> m_webpageURL;
    std::string m_persistentIdentifier;
    std::string m_targetContentIdentifier;
    bool m_eligibleForHandoff { true };
    bool m_eligibleForSearch { false };
    bool m_eligibleForPrediction { false };
    bool m_eligibleForPublicIndexing { false };
    bool m_valid { true };
};
