#include "BookPaginationEntity.h"
#include "DocumentPaginationEntity.h"
#include "NonPaginatingService.h"
#include "OsUserDefaults.h"
#include "PageNumberProvider.h"
#include "PaginationTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A pagination of two documents of 3 and 4 pages, complete or not.
struct PNPagination : NonPaginatingService {
    std::shared_ptr<BookPaginationEntity> book;
    bool complete { true };
    std::shared_ptr<BookPaginationEntity> bookPaginationEntity() const override { return book; }
    bool isPaginationComplete() const override { return complete; }
};

std::shared_ptr<PNPagination> pnPagination(bool physicalPages)
{
    BookPaginationEntity::Documents documents;
    int64_t start = 0;
    for (int64_t ordinal = 0; ordinal < 2; ++ordinal) {
        DocumentPaginationEntity::Properties p;
        p.ordinal = ordinal;
        p.pageCount = ordinal == 0 ? 3 : 4;
        p.startingPageOffset = start;
        p.paginationComplete = true;
        for (int64_t i = 0; i < p.pageCount; ++i)
            p.pages.push_back(PagePaginationEntity::create(i, { DocumentEntityID(ordinal), OsRect { { 600.0 * double(i), 0 }, { 600, 800 } } }));
        start += p.pageCount;
        documents.push_back(DocumentPaginationEntity::create(std::move(p)));
    }
    documents[0]->pages()[1]->addPhysicalPageName("iv");
    documents[0]->pages()[1]->addPhysicalPageName("v");
    documents[0]->pages()[2]->addPhysicalPageName("12");
    auto pagination = std::make_shared<PNPagination>();
    pagination->book = BookPaginationEntity::create(true, 7, 1, std::move(documents), {}, BookNavigationDirection::leftToRight,
        physicalPages, "key");
    return pagination;
}

} // namespace

TEST(PageNumberProvider, DisplayNumbersAndTheWayBack)
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    auto two = ptLayout(BEBookLayoutMode::paged, { 300, 400 });
    two->columns = 2;
    auto provider = PageNumberProvider::create(pnPagination(false), nullptr, two, defaults);
    std::vector<int64_t> shown;
    for (int64_t offset = 0; offset < 5; ++offset)
        shown.push_back(provider->displayPageNumber(offset));
    EXPECT_EQ(shown, (std::vector<int64_t> { 1, 2, 2, 3, 3 }));
    EXPECT_EQ(provider->pageOffset(1), 0);
    EXPECT_EQ(provider->pageOffset(2), 1);
    EXPECT_EQ(provider->pageOffset(3), 3);
    EXPECT_EQ(provider->displayPageNumber(-1), 1);
    EXPECT_EQ(provider->displayPageNumber(BookPaginationEntity::notFound), 1);
    EXPECT_EQ(provider->pageOffset(0), std::nullopt);

    defaults->setBool(true, PageNumberProvider::Constants::useMultipleLabelsInTwoColumnDefaultsKey);
    EXPECT_EQ(provider->displayPageNumber(4), 5);
    EXPECT_EQ(provider->pageOffset(3), 2);
    defaults->setBool(false, PageNumberProvider::Constants::useMultipleLabelsInTwoColumnDefaultsKey);
    EXPECT_EQ(provider->displayPageNumber(4), 3);

    // A column count below one counts as one instead of dividing by zero.
    auto none = ptLayout(BEBookLayoutMode::paged, { 300, 400 });
    none->columns = 0;
    provider->setCurrentConfiguration(none);
    EXPECT_EQ(provider->displayPageNumber(4), 5);
    EXPECT_EQ(provider->pageOffset(5), 4);
    provider->setCurrentConfiguration(nullptr);
    EXPECT_EQ(provider->displayPageNumber(7), 8);
    EXPECT_EQ(provider->pageOffset(8), 7);
}

TEST(PageNumberProvider, PageNamesAndPhysicalPages)
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    auto one = ptLayout(BEBookLayoutMode::paged, { 300, 400 });
    auto pagination = pnPagination(true);
    auto provider = PageNumberProvider::create(pagination, nullptr, one, defaults);
    EXPECT_FALSE(provider->usePhysicalPages()->value());
    EXPECT_EQ(provider->pageName(int64_t(1234)), "1234");
    EXPECT_EQ(provider->pageName(int64_t(-3)), "0");
    defaults->setBool(true, PageNumberProvider::Constants::showPhysicalPagesDefaultsKey);
    EXPECT_TRUE(provider->usePhysicalPages()->value());
    EXPECT_EQ(provider->pageName(Location(PageLocation(0, 1))), "iv-v");
    EXPECT_EQ(provider->pageName(Location(PageLocation(0, 2))), "12");
    EXPECT_EQ(provider->pageName(Location(PageLocation(0, 0))), "");
    EXPECT_EQ(provider->pageName(int64_t(3)), "12");
    pagination->complete = false;
    EXPECT_EQ(provider->pageName(int64_t(3)), "");
    defaults->setBool(false, PageNumberProvider::Constants::showPhysicalPagesDefaultsKey);
    EXPECT_FALSE(provider->usePhysicalPages()->value());

    // A book without print pages never shows them.
    auto plain = PageNumberProvider::create(pnPagination(false), nullptr, one, defaults);
    defaults->setBool(true, PageNumberProvider::Constants::showPhysicalPagesDefaultsKey);
    EXPECT_FALSE(plain->usePhysicalPages()->value());
    defaults->setBool(false, PageNumberProvider::Constants::showPhysicalPagesDefaultsKey);
}
