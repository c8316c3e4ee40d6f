#include "BELoggerExtensions.h"
#include "BookContent.h"
#include "BookEPUBLocalizedString.h"
#include "ContentSizeCategoryProviding.h"
#include "Documents.h"
#include "OsCurrentValueSubject.h"
#include "OsEntityDescription.h"
#include "OsManagedObjectModel.h"
#include "ScrollContainerLog.h"

#include <gtest/gtest.h>

namespace EngineServicesTestsDetail {

class FixedProvider : public ContentSizeCategoryProviding {
public:
    std::string contentSizeCategory() const override { return m_changes->value(); }
    OsPublisher<std::string> contentSizeCategoryPublisher() const override
    {
        auto changes = m_changes;
        return OsPublisher<std::string>([changes](OsSubscriber<std::string> subscriber) {
            // Only later values: skip the subject's current one.
            auto first = std::make_shared<bool>(true);
            return changes->eraseToAnyPublisher().subscribe({ [subscriber, first](std::string const& value) {
                                                                 if (!std::exchange(*first, false))
                                                                     subscriber.receiveValue(value);
                                                             },
                subscriber.receiveCompletion });
        });
    }
    std::shared_ptr<OsCurrentValueSubject<std::string>> m_changes = OsCurrentValueSubject<std::string>::create("L");
};

} // namespace EngineServicesTestsDetail

TEST(EngineServices, LoggersAndThrottling)
{
    EXPECT_EQ(be_logger("Pagination").subsystem(), "com.kestrane.Folira.YQT");
    EXPECT_EQ(scrollContainerLog().category(), "UberScrollContainerView");
    EXPECT_FALSE(loggerVerbose(be_logger("x")));
    auto log = be_logger("x");
    EXPECT_TRUE(loggerOnce(log, "engine-services-key"));
    EXPECT_FALSE(loggerOnce(log, "engine-services-key"));
    EXPECT_TRUE(loggerOnce(log, std::string("engine-services-key"), "operation", 361));
    EXPECT_FALSE(loggerOnce(log, std::string("engine-services-key"), "operation", 361));
    EXPECT_TRUE(loggerOnce(log, std::nullopt, "operation", 362));
}

TEST(EngineServices, StringsAndContentSizeStream)
{
    EXPECT_EQ(bookEPUBLocalizedString("Sample", "Sample Book Title Header Label"), "Sample");
    EngineServicesTestsDetail::FixedProvider provider;
    std::vector<std::string> received;
    auto sink = provider.contentSizeCategoryStream().sink([&](std::string const& c) { received.push_back(c); });
    provider.m_changes->send("XL");
    EXPECT_EQ(received, (std::vector<std::string> { "L", "XL" }));
}

TEST(EngineServices, PaginationCacheEntity)
{
    auto model = OsManagedObjectModel::create();
    Documents::addEntity(*model);
    auto entity = model->entityNamed("Documents");
    ASSERT_TRUE(entity);
    std::vector<std::string> attributes;
    for (auto const& attribute : entity->attributes())
        attributes.push_back(attribute.name());
    EXPECT_EQ(attributes, (std::vector<std::string> { "data", "lastUpdated", "key" }));
    EXPECT_EQ(entity->attributeNamed("data")->attributeType(), OsAttributeType::BinaryData);
    EXPECT_TRUE(entity->attributeNamed("key")->isOptional());
    EXPECT_TRUE(std::dynamic_pointer_cast<Documents>(entity->makeObject()));
}

TEST(EngineServices, SnapshotErrorsAndLayoutModes)
{
    auto failed = BookContent::SnapshotError::snapshotFailed({ OsError("Underlying", 3, "broken") }).error();
    EXPECT_EQ(failed.domain(), "BookEPUB.BookContent.SnapshotError");
    EXPECT_EQ(failed.code(), 0);
    ASSERT_TRUE(failed.underlyingError());
    EXPECT_EQ(failed.underlyingError()->code(), 3);
    EXPECT_EQ(BookContent::SnapshotError::unsupportedColumnCount(3).error().code(), 3);
    EXPECT_EQ(BookContent::SnapshotError::of(BookContent::SnapshotError::Case::unknown).error().code(), 13);
    EXPECT_EQ(descriptionOf(BEBookLayoutMode::verticalScroll), "vertical");
    EXPECT_EQ(descriptionOf(BEBookLayoutMode::horizontalScroll), "horizontal");
}
