#include "PageNumberProvider.h"

#include "BookContentLayoutProviding.h"
#include "BookEPUBLocalizedString.h"
#include "BookEntityType.h"
#include "BookPaginationEntity.h"
#include "DocumentEntityType.h"
#include "DocumentPaginationEntity.h"
#include "OsTextLayout.h"
#include "OsUserDefaults.h"
#include "Paginating.h"
#include "PhysicalPageEntity.h"

OsLog const& PageNumberProviderLogger()
{
    static OsLog const log("com.kestrane.Folira", "BookEPUB/PageNumberProvider");
    return log;
}

namespace {

bool pnpHasPhysicalPages(Paginating const& pagination)
{
    auto book = pagination.bookPaginationEntity();
    return book && book->hasPhysicalPages();
}

} // namespace

std::shared_ptr<PageNumberProvider> PageNumberProvider::create(std::shared_ptr<Paginating> paginationProvider,
    std::shared_ptr<BookEntityType> bookEntity, std::shared_ptr<BookContentLayoutProviding> currentConfiguration,
    std::shared_ptr<OsUserDefaults> userDefaults)
{
    auto provider = std::shared_ptr<PageNumberProvider>(new PageNumberProvider());
    provider->m_paginationProvider = std::move(paginationProvider);
    provider->m_bookEntity = std::move(bookEntity);
    provider->m_currentConfiguration = std::move(currentConfiguration);
    provider->m_userDefaults = userDefaults ? std::move(userDefaults) : OsUserDefaults::standardUserDefaults();
    provider->m_useMultipleLabelsInTwoColumnLayout = provider->m_userDefaults->boolForKey(Constants::useMultipleLabelsInTwoColumnDefaultsKey);
    provider->m_usePhysicalPages = OsCurrentValueSubject<bool>::create(
        provider->m_userDefaults->boolForKey(Constants::showPhysicalPagesDefaultsKey) && pnpHasPhysicalPages(*provider->m_paginationProvider));
    std::weak_ptr<PageNumberProvider> weak = provider;
    provider->m_subscribers.push_back(OsNotificationCenter::defaultCenter()->addObserverForName(OsUserDefaultsDidChangeNotification, nullptr,
        nullptr, [weak](OsNotification const&) {
            if (auto self = weak.lock())
                self->defaultsDidChange();
        }));
    return provider;
}

PageNumberProvider::~PageNumberProvider()
{
    for (auto const& token : m_subscribers)
        OsNotificationCenter::defaultCenter()->removeObserver(token);
}

void PageNumberProvider::defaultsDidChange()
{
    bool multiple = m_userDefaults->boolForKey(Constants::useMultipleLabelsInTwoColumnDefaultsKey);
    if (multiple != m_useMultipleLabelsInTwoColumnLayout)
        m_useMultipleLabelsInTwoColumnLayout = multiple;
    bool shown = m_usePhysicalPages->value();
    bool has = pnpHasPhysicalPages(*m_paginationProvider);
    bool wish = m_userDefaults->boolForKey(Constants::showPhysicalPagesDefaultsKey);
    if ((has && wish != shown) || (!has && shown))
        m_usePhysicalPages->send(m_userDefaults->boolForKey(Constants::showPhysicalPagesDefaultsKey) && pnpHasPhysicalPages(*m_paginationProvider));
}

int64_t PageNumberProvider::columnCount() const
{
    // A column count below 1 would divide by zero: one column then.
    return std::max<int64_t>(1, m_currentConfiguration ? m_currentConfiguration->columnCount() : 1);
}

int64_t PageNumberProvider::displayPageNumber(int64_t offset) const
{
    if (offset < 0 || offset == BookPaginationEntity::notFound) {
        PageNumberProviderLogger().error("Invalid book pageOffset provided: {}", offset);
        return 1;
    }
    if (!m_currentConfiguration) {
        PageNumberProviderLogger().error("Missing configuration, unable to properly determine adjustedPageNumber");
        return offset + 1;
    }
    if (m_useMultipleLabelsInTwoColumnLayout || m_usePhysicalPages->value())
        return offset + 1;
    int64_t c = columnCount();
    return (offset - 1 + c) / c + 1;
}

std::optional<int64_t> PageNumberProvider::pageOffset(int64_t number) const
{
    if (number < 1 || number == BookPaginationEntity::notFound) {
        PageNumberProviderLogger().error("Invalid displayPageNumber provided: {}", number);
        return std::nullopt;
    }
    if (!m_currentConfiguration) {
        PageNumberProviderLogger().error("Missing configuration, unable to properly determine pageOffset");
        return number - 1;
    }
    if (m_useMultipleLabelsInTwoColumnLayout)
        return number - 1;
    return std::max<int64_t>(0, (number - 2) * columnCount() + 1);
}

int64_t PageNumberProvider::pageNumber(Location const& location) const
{
    auto book = m_paginationProvider->bookPaginationEntity();
    return displayPageNumber(book ? book->pageOffsetFor(location) : BookPaginationEntity::notFound);
}

int64_t PageNumberProvider::pageNumber(PageLocation const& location) const
{
    auto book = m_paginationProvider->bookPaginationEntity();
    return displayPageNumber(book ? book->pageOffsetFor(location) : BookPaginationEntity::notFound);
}

int64_t PageNumberProvider::pageNumber(DocumentEntityType const& document) const
{
    auto book = m_paginationProvider->bookPaginationEntity();
    auto entity = book ? book->documentFor(document.ordinal()) : nullptr;
    if (!entity) {
        PageNumberProviderLogger().error("Failed to get paginated document for DocumentOrdinal {}", document.ordinal());
        return 1;
    }
    return displayPageNumber(entity->startingPageOffset());
}

int64_t PageNumberProvider::pageNumber(DocumentPaginationEntity const& document) const { return displayPageNumber(document.startingPageOffset()); }

int64_t PageNumberProvider::maxPageNumber() const { return pageNumber(m_paginationProvider->lastLocation()); }

int64_t PageNumberProvider::rawPageNumber(Location const& location) const
{
    auto book = m_paginationProvider->bookPaginationEntity();
    int64_t offset = book ? book->pageOffsetFor(location) : BookPaginationEntity::notFound;
    if (offset == BookPaginationEntity::notFound) {
        PageNumberProviderLogger().error("Unable to find page number for location:{}", OsPrivate(location.description()));
        return 1;
    }
    return offset + 1;
}

std::string PageNumberProvider::pageName(int64_t number) const
{
    if (!m_paginationProvider->isPaginationComplete())
        return {};
    if (m_usePhysicalPages->value()) {
        if (auto location = m_paginationProvider->locationForBookPageNumber(number))
            return pageName(*location);
    }
    OsNumberFormat format;
    format.usesGroupingSeparator = false;
    format.maximumFractionDigits = 0;
    auto text = OsFormatNumber(double(number < 1 ? 0 : number), format);
    return text.empty() ? std::to_string(number) : text;
}

std::string PageNumberProvider::pageName(Location const& location) const
{
    if (!m_paginationProvider->isPaginationComplete())
        return {};
    auto book = m_paginationProvider->bookPaginationEntity();
    if (!m_usePhysicalPages->value())
        return std::to_string(displayPageNumber(book ? book->pageOffsetFor(location) : BookPaginationEntity::notFound));
    auto page = book ? book->pagePaginationEntityFor(location) : nullptr;
    if (!page || !page->firstPhysicalPageName())
        return {};
    if (!page->lastPhysicalPageName())
        return *page->firstPhysicalPageName();
    auto format = bookEPUBLocalizedString("%@-%@", "Physical page number format string");
    std::string result;
    std::string const* names[] = { &*page->firstPhysicalPageName(), &*page->lastPhysicalPageName() };
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format.compare(i, 2, "%@") == 0 && next < 2) {
            result += *names[next++];
            ++i;
        } else {
            result += format[i];
        }
    }
    return result;
}

std::string PageNumberProvider::pageNameForPageOffset(int64_t offset) const { return pageName(displayPageNumber(offset)); }

std::string PageNumberProvider::lastPageNumber() const
{
    if (m_usePhysicalPages->value()) {
        if (m_bookEntity && !m_bookEntity->physicalPages().empty())
            return m_bookEntity->physicalPages().back()->name();
        PageNumberProviderLogger().error("Book doesn't have last physical page number.");
    }
    auto book = m_paginationProvider->bookPaginationEntity();
    return pageName(displayPageNumber(book ? book->pageOffsetFor(m_paginationProvider->lastLocation()) : BookPaginationEntity::notFound));
}
