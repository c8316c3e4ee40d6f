#include "BEDocumentExternalLoadApprovalCache.h"
#include "BEDocumentLoadExternalResourcesController.h"
#include "OsBase64.h"
#include "OsUserDefaults.h"

#include <gtest/gtest.h>

TEST(BEDocumentExternalLoadApprovalCache, RefusalsLastOneLaunchApprovalsPersist)
{
    auto cache = BEDocumentExternalLoadApprovalCache::create();
    cache->cachedApproval(true, "approved-book");
    cache->cachedApproval(false, "refused-book");
    cache->cachedApproval(true, "");

    EXPECT_TRUE(cache->didApproveLoadingExternalContentForBookID("approved-book"));
    EXPECT_TRUE(cache->hasCachedLoadExternalContentApprovalForBookID("refused-book"));
    EXPECT_FALSE(cache->didApproveLoadingExternalContentForBookID("refused-book"));
    EXPECT_FALSE(cache->hasCachedLoadExternalContentApprovalForBookID(""));
    EXPECT_EQ(cache->contentBlockingRuleForBookID("approved-book"), BEContentBlockingRuleRemoteContentAllowed);
    EXPECT_EQ(cache->contentBlockingRuleForBookID("refused-book"), BEContentBlockingRuleRemoteContentBlocked);

    // A relaunch: a new cache over the same defaults.
    auto relaunched = BEDocumentExternalLoadApprovalCache::create();
    EXPECT_TRUE(relaunched->didApproveLoadingExternalContentForBookID("approved-book"));
    EXPECT_FALSE(relaunched->hasCachedLoadExternalContentApprovalForBookID("refused-book"));

    relaunched->cachedApproval(false, "other");
    relaunched->removeCachedDisapprovalForBookID("other");
    relaunched->removeCachedDisapprovalForBookID("approved-book");
    EXPECT_FALSE(relaunched->hasCachedLoadExternalContentApprovalForBookID("other"));
    EXPECT_TRUE(relaunched->didApproveLoadingExternalContentForBookID("approved-book"));
}

TEST(BEDocumentExternalLoadApprovalCache, ClearFlagForgetsEverythingAndIgnoresWrongTypes)
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->setObject(OsDictionary { { "a", true }, { "b", "yes" }, { "c", false } },
        BEDocumentExternalLoadApprovalCache::cacheDefaultsKey);
    auto cache = BEDocumentExternalLoadApprovalCache::create();
    EXPECT_TRUE(cache->didApproveLoadingExternalContentForBookID("a"));
    EXPECT_FALSE(cache->hasCachedLoadExternalContentApprovalForBookID("b"));
    EXPECT_FALSE(cache->hasCachedLoadExternalContentApprovalForBookID("c"));

    defaults->setBool(true, BEDocumentExternalLoadApprovalCache::clearDefaultsKey);
    EXPECT_FALSE(cache->hasCachedLoadExternalContentApprovalForBookID("a"));
    EXPECT_TRUE(defaults->objectForKey(BEDocumentExternalLoadApprovalCache::cacheDefaultsKey).isNull());
    EXPECT_TRUE(defaults->objectForKey(BEDocumentExternalLoadApprovalCache::clearDefaultsKey).isNull());
}

TEST(BEDocumentLoadExternalResourcesController, PlaceholderPagesFillEveryMarker)
{
    auto controller = BEDocumentLoadExternalResourcesController::create();
    EXPECT_EQ(controller->linkURLForAuthorization().rfind("http://", 0), 0u);
    EXPECT_EQ(controller->linkURLForAuthorization().back(), '/');
    EXPECT_NE(controller->linkURLForAuthorization(), controller->linkURLForPlaceholder());

    auto interactive = controller->placeholderHTMLWithIsInteractive(true, std::nullopt);
    ASSERT_TRUE(interactive);
    EXPECT_EQ(interactive->find("@@"), std::string::npos);
    EXPECT_NE(interactive->find("iframe-epub-white"), std::string::npos);
    EXPECT_NE(interactive->find(controller->linkURLForAuthorization()), std::string::npos);
    EXPECT_NE(interactive->find("Online Book Content"), std::string::npos);
    EXPECT_NE(interactive->find("class=\"button \""), std::string::npos);

    auto disabled = controller->placeholderHTMLWithIsInteractive(false, std::string("iframe-epub-night"));
    ASSERT_TRUE(disabled);
    EXPECT_NE(disabled->find("class=\"button ButtonDisabled\""), std::string::npos);
    EXPECT_NE(disabled->find("iframe-epub-night"), std::string::npos);

    ASSERT_TRUE(controller->dataURLForPlaceholder());
    std::string prefix = "data:text/html;base64,";
    ASSERT_EQ(controller->dataURLForPlaceholder()->rfind(prefix, 0), 0u);
    auto decoded = OsBase64Decode(controller->dataURLForPlaceholder()->substr(prefix.size()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), *interactive);
}
