#pragma once

#include "Location.h"
#include "OsCurrentValueSubject.h"
#include "OsNotificationCenter.h"
#include "PageNumberProviding.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BookContentLayoutProviding;
class BookEntityType;
class DocumentEntityType;
class DocumentPaginationEntity;
class OsUserDefaults;
class Paginating;

// Turns the pagination's book page offsets into what the reader shows: one
// number per page, or one per spread of a two-column layout (the first page
// alone), or the print edition's page names; and back from a shown number
// to a page offset. "YQT.useMultipleLabelsInTwoColumnDefaultsKey" keeps one
// number per column; "RDPageBookViewControllerShowPhysicalPages" shows the
// print names when the book has them. Both follow settings changes.
class PageNumberProvider : public OsObject, public PageNumberProviding {
public:
    struct Constants {
        static constexpr char const* useMultipleLabelsInTwoColumnDefaultsKey = "YQT.useMultipleLabelsInTwoColumnDefaultsKey";
        static constexpr char const* showPhysicalPagesDefaultsKey = "RDPageBookViewControllerShowPhysicalPages";
    };

    static std::shared_ptr<PageNumberProvider> create(std::shared_ptr<Paginating> paginationProvider,
        std::shared_ptr<BookEntityType> bookEntity, std::shared_ptr<BookContentLayoutProviding> currentConfiguration,
        std::shared_ptr<OsUserDefaults> userDefaults);
    ~PageNumberProvider() override;

    std::shared_ptr<Paginating> paginationProvider() const override { return m_paginationProvider; }
    std::shared_ptr<BookContentLayoutProviding> currentConfiguration() const override { return m_currentConfiguration; }
    void setCurrentConfiguration(std::shared_ptr<BookContentLayoutProviding> c) override { m_currentConfiguration = std::move(c); }
    bool useMultipleLabelsInTwoColumnLayout() const override { return m_useMultipleLabelsInTwoColumnLayout; }
    std::shared_ptr<OsCurrentValueSubject<bool>> usePhysicalPages() const override { return m_usePhysicalPages; }
    int64_t pageNumber(Location const&) const override;
    int64_t pageNumber(PageLocation const&) const override;
    int64_t pageNumber(DocumentEntityType const&) const override;
    int64_t pageNumber(DocumentPaginationEntity const&) const override;
    int64_t maxPageNumber() const override;
    std::string lastPageNumber() const override;
    int64_t rawPageNumber(Location const&) const override;
    std::string pageName(int64_t displayPageNumber) const override;
    std::string pageNameForPageOffset(int64_t bookPageOffset) const override;
    std::string pageName(Location const&) const override;
    std::optional<int64_t> pageOffset(int64_t displayPageNumber) const override;
    int64_t displayPageNumber(int64_t bookPageOffset) const override;

    // Re-reads both settings (what a settings change does).
    void defaultsDidChange();

private:
    PageNumberProvider() = default;
    // The configuration's column count, at least 1.
    int64_t columnCount() const;

    std::shared_ptr<Paginating> m_paginationProvider;
    std::shared_ptr<BookContentLayoutProviding> m_currentConfiguration;
    std::shared_ptr<BookEntityType> m_bookEntity;
    std::shared_ptr<OsUserDefaults> m_userDefaults;
    bool m_useMultipleLabelsInTwoColumnLayout { false };
    std::shared_ptr<OsCurrentValueSubject<bool>> m_usePhysicalPages;
    std::vector<OsNotificationObserverRef> m_subscribers;
};

// "BookEPUB/PageNumberProvider" in subsystem "com.kestrane.Folira".
OsLog const& PageNumberProviderLogger();
