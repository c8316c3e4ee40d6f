#include "OsDispatch.h"
#include "OsDropSession.h"
#include "OsFileManager.h"
#include "OsPath.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace OsDropSessionTestsDetail {
struct Loaded {
    bool done { false };
    std::optional<OsURL> url;
    bool inPlace { false };
    std::optional<OsError> error;
};

Loaded loadFile(std::shared_ptr<OsItemProvider> const& provider, std::string const& type)
{
    auto loaded = std::make_shared<Loaded>();
    provider->loadInPlaceFileRepresentationForTypeIdentifier(type, [loaded](std::optional<OsURL> url, bool inPlace, std::optional<OsError> error) {
        OsDispatchQueue::main()->async([loaded, url, inPlace, error] {
            *loaded = Loaded { true, url, inPlace, error };
        });
    });
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return loaded->done; }));
    return *loaded;
}
} // namespace OsDropSessionTestsDetail

using namespace OsDropSessionTestsDetail;

TEST(OsItemProvider, LoadsFilesInPlaceOrAsAPrivateCopy)
{
    auto folder = OsTestMakeTemporaryFolder("drag");
    auto original = (folder / "Paper.pdf").string();
    std::ofstream(original) << "%PDF-1.4\n";

    auto inPlace = OsItemProvider::create();
    inPlace->registerFileRepresentation("com.adobe.pdf", OsURL::fileURL(original), true);
    EXPECT_TRUE(inPlace->hasRepresentationConformingToTypeIdentifier("os.data"));
    EXPECT_FALSE(inPlace->hasRepresentationConformingToTypeIdentifier("org.idpf.epub-container"));
    auto shared = loadFile(inPlace, "com.adobe.pdf");
    ASSERT_TRUE(shared.url);
    EXPECT_TRUE(shared.inPlace);
    EXPECT_EQ(*shared.url, OsURL::fileURL(original));

    auto copied = OsItemProvider::create();
    copied->registerFileRepresentation("com.adobe.pdf", OsURL::fileURL(original), false);
    auto first = loadFile(copied, "os.data");
    auto second = loadFile(copied, "os.data");
    ASSERT_TRUE(first.url && second.url);
    EXPECT_FALSE(first.inPlace);
    EXPECT_EQ(first.url->lastPathComponent(), "Paper.pdf");
    EXPECT_NE(*first.url, OsURL::fileURL(original));
    EXPECT_NE(OsPathParent(first.url->filePath()), OsPathParent(second.url->filePath()));
    EXPECT_TRUE(OsFileManager::defaultManager()->fileExistsAtPath(original));

    auto nothing = loadFile(copied, "org.idpf.epub-container");
    EXPECT_FALSE(nothing.url);
    EXPECT_TRUE(nothing.error);
}

TEST(OsDropSession, AnswersWhatItsItemsConformToAndLoadsTheirURLsInOrder)
{
    auto link = OsItemProvider::create();
    link->registerURLObject(*OsURL::parse("https://example.com/a"));
    auto text = OsItemProvider::create();
    text->registerTypeIdentifier(OsTypeIdentifierUTF8PlainText);
    auto other = OsItemProvider::create();
    other->registerURLObject(*OsURL::parse("https://example.com/b"));
    auto session = OsDropSession::create({ OsDragItem::create(link), OsDragItem::create(text), OsDragItem::create(other) });

    EXPECT_TRUE(session->hasItemsConformingToTypeIdentifiers({ "os.plain-text" }));
    EXPECT_FALSE(session->hasItemsConformingToTypeIdentifiers({ "com.adobe.pdf" }));
    EXPECT_TRUE(session->canLoadURLObjects());
    std::optional<std::vector<OsURL>> urls;
    session->loadURLObjects([&](std::vector<OsURL> loaded) { urls = std::move(loaded); });
    ASSERT_EVENTUALLY(urls.has_value());
    ASSERT_EQ(urls->size(), 2u);
    EXPECT_EQ((*urls)[0].absoluteString(), "https://example.com/a");
    EXPECT_EQ((*urls)[1].absoluteString(), "https://example.com/b");
}
