#include "BookLayoutModeManager.h"

#include "BookEntityType.h"
#include "OsUserDefaults.h"
#include "ReadingAnalyticsEventSubmitting.h"
#include "ScrollModeOrientation.h"

BookLayoutModeManager::BookLayoutModeManager(std::shared_ptr<BookEntityType const> bookEntity,
    std::shared_ptr<OsUserDefaults> userDefaults, std::shared_ptr<ReadingAnalyticsEventSubmitting> analyticsProvider)
    : m_bookEntity(std::move(bookEntity))
    , m_userDefaults(std::move(userDefaults))
    , m_analyticsProvider(std::move(analyticsProvider))
{
    OsDictionary defaults;
    defaults[reflowableKey] = OsValue(int64_t(1));
    defaults[fixedLayoutKey] = OsValue(int64_t(1));
    defaults[pdfKey] = OsValue(int64_t(1));
    m_userDefaults->registerDefaults(defaults);
    if (m_analyticsProvider)
        m_analyticsProvider->setInitial(std::string(isScroll(layoutMode()) ? "true" : "false"), nullptr, std::nullopt, std::nullopt);
}

char const* BookLayoutModeManager::key(BookType type)
{
    switch (type) {
    case BookType::fixedLayout:
        return fixedLayoutKey;
    case BookType::pdf:
        return pdfKey;
    case BookType::reflowable:
    case BookType::rmt:
        break;
    }
    return reflowableKey;
}

BEBookLayoutMode BookLayoutModeManager::layoutMode() const
{
    auto stored = m_userDefaults->objectForKey(key(m_bookEntity->collectionType()));
    // The key is shared and editable: anything but one of the known modes
    // (a wrong type, a negative or unknown number) reads as paged.
    if (!stored.isInteger())
        return BEBookLayoutMode::paged;
    auto raw = stored.integerValue();
    if (raw == 2 || raw == 3)
        return m_bookEntity->scrollModeOrientation() == ScrollModeOrientation::vertical ? BEBookLayoutMode::verticalScroll
                                                                                          : BEBookLayoutMode::horizontalScroll;
    return BEBookLayoutMode::paged;
}

std::shared_ptr<OsCurrentValueSubject<BEBookLayoutMode>> const& BookLayoutModeManager::subject() const
{
    auto& slot = m_subjects[size_t(m_bookEntity->collectionType()) % m_subjects.size()];
    if (!slot)
        slot = OsCurrentValueSubject<BEBookLayoutMode>::create(layoutMode());
    return slot;
}

OsPublisher<BEBookLayoutMode> BookLayoutModeManager::layoutModePublisher() const
{
    return subject()->eraseToAnyPublisher();
}

void BookLayoutModeManager::updateLayoutMode(BEBookLayoutMode mode)
{
    if (mode == layoutMode())
        return;
    m_userDefaults->setObject(OsValue(static_cast<int64_t>(sanitized(mode))), key(m_bookEntity->collectionType()));
    auto stored = layoutMode();
    if (m_analyticsProvider)
        m_analyticsProvider->submit({ ReadingAnalyticsEvent::LayoutChanged { stored } });
    subject()->send(stored);
}
