#pragma once

#include "OsCurrentValueSubject.h"
#include "OsObject.h"
#include "OsScopedNotificationObserver.h"

#include <optional>
#include <string>

// The text-size traits of the reader's environment, observable: the
// platform's preferred content-size category (by its name) and the engine's
// own expanded category, which the web-content host may attach.
class BEObservableTraitCollection : public OsObject {
public:
    static std::shared_ptr<BEObservableTraitCollection> create(std::string preferredContentSizeCategory);
    // Follows the platform's preferred text size.
    static std::shared_ptr<BEObservableTraitCollection> followingPlatformSettings();

    std::string preferredContentSizeCategory() const { return m_preferred->value(); }
    void setPreferredContentSizeCategory(std::string const& category) { m_preferred->send(category); }
    // The current value first, then every change.
    OsPublisher<std::string> preferredContentSizeCategoryPublisher() const { return m_preferred->eraseToAnyPublisher(); }

    std::optional<std::string> be_expandedContentSizeCategory() const { return m_expanded->value(); }
    void setBe_expandedContentSizeCategory(std::optional<std::string> const& category) { m_expanded->send(category); }
    OsPublisher<std::optional<std::string>> expandedContentSizeCategoryPublisher() const { return m_expanded->eraseToAnyPublisher(); }

private:
    explicit BEObservableTraitCollection(std::string preferred);
    std::shared_ptr<OsCurrentValueSubject<std::string>> m_preferred;
    std::shared_ptr<OsCurrentValueSubject<std::optional<std::string>>> m_expanded;
    OsScopedNotificationObserver m_platformObserver;
};

// The name of a platform content-size category ("OsContentSizeCategoryLarge").
std::string BEContentSizeCategoryName(int64_t platformCategory);
