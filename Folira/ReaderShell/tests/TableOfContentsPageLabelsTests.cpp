#include "CurrentLocationProvider.h"
#include "PageNumberProviding.h"
#include "TableOfContentsPageLabels.h"

#include <gtest/gtest.h>

namespace TableOfContentsPageLabelsTestsDetail {
class Pages : public PageNumberProviding {
public:
    int64_t current { INT64_MAX };
    std::shared_ptr<Paginating> paginationProvider() const override { return nullptr; }
    std::shared_ptr<BookContentLayoutProviding> currentConfiguration() const override { return nullptr; }
    void setCurrentConfiguration(std::shared_ptr<BookContentLayoutProviding>) override { }
    bool useMultipleLabelsInTwoColumnLayout() const override { return false; }
    std::shared_ptr<OsCurrentValueSubject<bool>> usePhysicalPages() const override { return nullptr; }
    int64_t pageNumber(Location const&) const override { return current; }
    int64_t pageNumber(PageLocation const&) const override { return current; }
    int64_t pageNumber(DocumentEntityType const&) const override { return current; }
    int64_t pageNumber(DocumentPaginationEntity const&) const override { return current; }
    int64_t maxPageNumber() const override { return 300; }
    std::string lastPageNumber() const override { return "300"; }
    int64_t rawPageNumber(Location const&) const override { return current; }
    std::string pageName(int64_t page) const override { return std::to_string(page); }
    std::string pageNameForPageOffset(int64_t offset) const override { return std::to_string(offset + 1); }
    std::string pageName(Location const&) const override { return std::to_string(current); }
    std::optional<int64_t> pageOffset(int64_t page) const override { return page - 1; }
    int64_t displayPageNumber(int64_t offset) const override { return offset + 1; }
};
}

TEST(TableOfContentsPageLabels, CurrentPageOutOfTheLast)
{
    using namespace TableOfContentsPageLabelsTestsDetail;
    auto location = CurrentLocationProvider::create(std::nullopt, 0);
    auto pages = std::make_shared<Pages>();
    TableOfContentsPageLabels labels { location, pages, pages };
    EXPECT_EQ(labels.details(), "");
    EXPECT_EQ(labels.accessibleDetails(), "Page ");
    pages->current = 5;
    EXPECT_EQ(labels.details(), "5 of 300");
    EXPECT_EQ(labels.accessibleDetails(), "Page 5 of 300");
}
