#include "BEObservableTraitCollection.h"

#include "OsAccessibilitySettings.h"
#include "OsNotificationCenter.h"

#include <array>

std::string BEContentSizeCategoryName(int64_t platformCategory)
{
    static constexpr std::array<char const*, 12> names {
        "OsContentSizeCategoryExtraSmall", "OsContentSizeCategorySmall", "OsContentSizeCategoryMedium",
        "OsContentSizeCategoryLarge", "OsContentSizeCategoryExtraLarge", "OsContentSizeCategoryExtraExtraLarge",
        "OsContentSizeCategoryExtraExtraExtraLarge", "OsContentSizeCategoryAccessibilityMedium",
        "OsContentSizeCategoryAccessibilityLarge", "OsContentSizeCategoryAccessibilityExtraLarge",
        "OsContentSizeCategoryAccessibilityExtraExtraLarge", "OsContentSizeCategoryAccessibilityExtraExtraExtraLarge",
    };
    if (platformCategory < 0 || platformCategory >= int64_t(names.size()))
        return "OsContentSizeCategoryUnspecified";
    return names[size_t(platformCategory)];
}

std::shared_ptr<BEObservableTraitCollection> BEObservableTraitCollection::create(std::string preferredContentSizeCategory)
{
    return std::shared_ptr<BEObservableTraitCollection>(new BEObservableTraitCollection(std::move(preferredContentSizeCategory)));
}

BEObservableTraitCollection::BEObservableTraitCollection(std::string preferred)
    : m_preferred(OsCurrentValueSubject<std::string>::create(std::move(preferred)))
    , m_expanded(OsCurrentValueSubject<std::optional<std::string>>::create(std::nullopt))
{
}

std::shared_ptr<BEObservableTraitCollection> BEObservableTraitCollection::followingPlatformSettings()
{
    auto traits = create(BEContentSizeCategoryName(int64_t(OsAccessibilitySettings::preferredContentSizeCategory())));
    std::weak_ptr<BEObservableTraitCollection> weak = traits;
    auto center = OsNotificationCenter::defaultCenter();
    traits->m_platformObserver = OsScopedNotificationObserver(center, center->addObserverForName(
        std::string(OsContentSizeCategoryDidChangeNotification), nullptr, nullptr, [weak](OsNotification const&) {
            if (auto traits = weak.lock())
                traits->setPreferredContentSizeCategory(BEContentSizeCategoryName(int64_t(OsAccessibilitySettings::preferredContentSizeCategory())));
        }));
    return traits;
}
