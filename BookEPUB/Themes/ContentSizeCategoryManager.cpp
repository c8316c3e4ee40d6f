#include "ContentSizeCategoryManager.h"

#include "BEObservableTraitCollection.h"
#include "BookEPUBLocalizedString.h"
#include "OsUserDefaults.h"

#include <algorithm>

std::vector<std::string> const& ContentSizeCategoryManager::ladder()
{
    static std::vector<std::string> const categories {
        "OsContentSizeCategoryExtraSmall",
        "OsContentSizeCategorySmall",
        "OsContentSizeCategoryMedium",
        "OsContentSizeCategoryLarge",
        "OsContentSizeCategoryExtraLarge",
        "OsContentSizeCategoryExtraExtraLarge",
        "OsContentSizeCategoryExtraExtraExtraLarge",
        "OsContentSizeCategoryAccessibilityMedium",
        "OsContentSizeCategoryAccessibilityLarge",
        "OsContentSizeCategoryAccessibilityExtraLarge",
        "OsContentSizeCategoryAccessibilityExtraExtraLarge",
        "OsContentSizeCategoryAccessibilityExtraExtraExtraLarge",
        "OsContentSizeCategoryExpandedFontSize1",
        "OsContentSizeCategoryExpandedFontSize2",
        "OsContentSizeCategoryExpandedFontSize3",
    };
    return categories;
}

std::shared_ptr<ContentSizeCategoryManager> ContentSizeCategoryManager::create(std::shared_ptr<BEObservableTraitCollection> traitCollection,
    std::shared_ptr<OsUserDefaults> userDefaults)
{
    auto manager = std::shared_ptr<ContentSizeCategoryManager>(new ContentSizeCategoryManager(std::move(userDefaults)));
    manager->observe(traitCollection);
    return manager;
}

ContentSizeCategoryManager::ContentSizeCategoryManager(std::shared_ptr<OsUserDefaults> userDefaults)
    : m_userDefaults(std::move(userDefaults))
    , m_subject(OsPassthroughSubject<std::string>::create())
{
}

void ContentSizeCategoryManager::observe(std::shared_ptr<BEObservableTraitCollection> const& traits)
{
    // The observations live no longer than the manager, which owns them.
    auto unowned = this;
    m_subscribers.push_back(traits->preferredContentSizeCategoryPublisher().sink([unowned](std::string const& category) {
        unowned->m_traitCollectionContentSizeCategory = category;
        unowned->setContentSizeCategory(unowned->storedOverride().value_or(category));
    }));
    m_subscribers.push_back(traits->expandedContentSizeCategoryPublisher().sink([unowned](std::optional<std::string> const& category) {
        if (category)
            unowned->setOverride(category);
    }));
}

void ContentSizeCategoryManager::setContentSizeCategory(std::string const& category)
{
    auto previous = m_contentSizeCategory;
    m_contentSizeCategory = category;
    if (previous != category)
        m_subject->send(category);
}

std::optional<std::string> ContentSizeCategoryManager::storedOverride() const
{
    auto stored = m_userDefaults->objectForKey(overrideKey);
    auto text = stored.ifString();
    if (!text)
        return std::nullopt;
    auto const& categories = ladder();
    if (std::find(categories.begin(), categories.end(), *text) == categories.end())
        return std::nullopt;
    return *text;
}

void ContentSizeCategoryManager::setOverride(std::optional<std::string> const& category)
{
    if (category)
        m_userDefaults->setObject(OsValue(*category), overrideKey);
    else
        m_userDefaults->removeObjectForKey(overrideKey);
    setContentSizeCategory(storedOverride().value_or(m_traitCollectionContentSizeCategory));
}

std::optional<std::string> ContentSizeCategoryManager::step(int offset) const
{
    auto const& categories = ladder();
    auto found = std::find(categories.begin(), categories.end(), m_contentSizeCategory);
    if (found == categories.end())
        return std::nullopt;
    auto target = (found - categories.begin()) + offset;
    if (target < 0 || target >= int64_t(categories.size()))
        return std::nullopt;
    return categories[size_t(target)];
}

void ContentSizeCategoryManager::decreaseContentSize()
{
    if (auto category = step(-1))
        setOverride(category);
}

void ContentSizeCategoryManager::increaseContentSize()
{
    if (auto category = step(+1))
        setOverride(category);
}

bool ContentSizeCategoryManager::canResetContentSize() const
{
    return m_userDefaults->objectForKey(overrideKey).isString();
}

std::optional<std::string> ContentSizeCategoryManager::accessibilityDescriptionOfContentSize() const
{
    auto const& categories = ladder();
    auto found = std::find(categories.begin(), categories.end(), m_contentSizeCategory);
    if (found == categories.end())
        return std::nullopt;
    auto format = bookEPUBLocalizedString("%1$d of %2$d",
        "Accessibility format string for saying that the current value is a given number (1$) out of a possible maximum value ($2), e.g. '4 of 6'");
    return bookEPUBFormat(format, { std::to_string((found - categories.begin()) + 1), std::to_string(categories.size()) });
}
