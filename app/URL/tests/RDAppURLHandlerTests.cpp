#include "RDAppURLHandler.h"

#include "PLAnnotation.h"
#include "PLAnnotationLocation.h"
#include "PLAnnotationProvider.h"
#include "RDAnchorPathLocation.h"
#include "RDBookFlowController.h"
#include "RDEpubCFILocation.h"
#include "RDPageLocation.h"
#include "RDJSStoreFlowController.h"
#include "RDLibrary.h"
#include "RDLibraryCollectionsFlowController.h"

#include "OsAlertController.h"
#include "OsLog.h"
#include "OsManagedObjectContext.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

namespace RDAppURLHandlerTestsDetail {
class FixedDataSource : public RDLibraryDataSource {
public:
    static std::shared_ptr<FixedDataSource> create(std::vector<RDLibraryAsset> assets)
    {
        auto source = std::shared_ptr<FixedDataSource>(new FixedDataSource);
        source->setAssets(std::move(assets));
        return source;
    }

private:
    FixedDataSource() : RDLibraryDataSource("test.fixed") { }
};

// Records what the handler asked for: "book:<id>", "book:<id>#<anchor>@<path>",
// "book:<id> cfi:<cfi>", "book:<id> page:<ordinal>/<offset>".
class RecordingBookPresenter : public OsObject, public RDBookPresenting {
public:
    std::vector<std::string>* log;
    void showAssetWithTransaction(std::shared_ptr<HXTransaction> const&, std::string const& assetID,
        std::shared_ptr<RDLocation> const& location, OsDictionary const& options, std::function<void(bool)>) override
    {
        std::string text = "book:" + assetID;
        if (auto anchorPath = std::dynamic_pointer_cast<RDAnchorPathLocation>(location)) {
            text += "#" + anchorPath->anchor().value_or("");
            if (anchorPath->path())
                text += "@" + *anchorPath->path();
        } else if (auto cfi = std::dynamic_pointer_cast<RDEpubCFILocation>(location)) {
            text += " cfi:" + cfi->cfiString();
        } else if (auto page = std::dynamic_pointer_cast<RDPageLocation>(location)) {
            text += " page:" + std::to_string(page->ordinal()) + "/" + std::to_string(page->pageOffset());
        }
        if (options.contains("PLHelperNumberIsPreorderKey"))
            text += " preorder";
        log->push_back(text);
    }
};

class TestDelegate : public OsObject, public RDAppURLHandlingDelegate {
public:
    std::vector<std::string> opened;
    bool storeAllowed { true };
    std::shared_ptr<RecordingBookPresenter> books = std::make_shared<RecordingBookPresenter>();
    std::shared_ptr<RDJSStoreFlowController> store = RDJSStoreFlowController::create();
    std::shared_ptr<RDLibraryCollectionsFlowController> library = RDLibraryCollectionsFlowController::create();

    TestDelegate() { books->log = &opened; }
    std::shared_ptr<RDBookPresenting> bookPresenter() override { return books; }
    std::shared_ptr<RDLibraryCollectionPresenting> libraryCollectionPresenter() override { return library; }
    std::shared_ptr<RDStorePresenting> storePresenter() override { return store; }
    std::shared_ptr<HXTransaction> newShowAssetTransactionFromExistingTransaction(std::shared_ptr<HXTransaction> const&) override
    {
        return HXTransaction::create(HXTransactionNameShowAsset, {}, nullptr, nullptr, std::nullopt);
    }
    bool isBookStoreAllowed() override { return storeAllowed; }
};

RDLibraryAsset makeAsset(std::string assetID, std::string storeID, std::string epubID, std::string fileName, bool preorder = false)
{
    RDLibraryAsset asset;
    asset.assetID = std::move(assetID);
    asset.storeID = std::move(storeID);
    asset.epubID = std::move(epubID);
    asset.fileName = std::move(fileName);
    asset.state = 1;
    asset.isPreorder = preorder;
    return asset;
}

// Annotations whose positions URL fragments name: one at a CFI, a deleted
// one, one whose stored text is a document path with a CFI after "#", and
// one at a page.
void storeAnnotationsForURLFragments()
{
    auto provider = PLAnnotationProvider::sharedInstance();
    auto context = provider->uiManagedObjectContext();
    auto add = [&](std::string uuid, std::shared_ptr<RDLocation> location) {
        auto annotation = provider->insertAnnotationWithAssetID("BOOK1", kPLAnnotationCreatorIdentifier_Folira, uuid, context);
        annotation->setAnnotationType(PLAnnotation::Highlight);
        PLAnnotationLocation::setLocation(*annotation, location.get());
        return annotation;
    };
    add("NOTE-CFI", *RDEpubCFILocation::locationForCFI("epubcfi(/6/4!/4/2/1:3)"));
    add("NOTE-DELETED", *RDEpubCFILocation::locationForCFI("epubcfi(/6/8!/4/1:0)"))->setValueForKey("annotationDeleted", true);
    add("NOTE-HASH", nullptr)->setValueForKey("annotationLocation", std::string("OEBPS/ch2.xhtml#epubcfi(/6/6!/4/1:0)"));
    add("NOTE-PAGE", RDPageLocation::create(2, 7));
    provider->saveManagedObjectContext(context);
}
}

TEST(RDAppURLHandler, URLForms)
{
    using namespace RDAppURLHandlerTestsDetail;
    auto library = RDLibrary::instantiateLibraryWithDataSources({ FixedDataSource::create({
        makeAsset("BOOK1", "123", "urn:uuid:abc", "My Book.epub"),
        makeAsset("PRE", "456", "", "", true),
    }) });
    storeAnnotationsForURLFragments();
    struct Row {
        std::string url;
        std::optional<std::string> sourceApplication;
        bool storeAllowed;
        bool handled;
        std::vector<std::string> opened;
        std::vector<std::string> storeRequests;
        std::vector<std::string> libraryShown;
    };
    std::vector<Row> const rows {
        { "folira://assetid/BOOK1", {}, true, true, { "book:BOOK1" }, {}, {} },
        { "folira://assetid/book1", {}, true, true, { "book:BOOK1" }, {}, {} },
        { "folira://assetid/BOOK1#chapter-3", {}, true, true, { "book:BOOK1#chapter-3" }, {}, {} },
        { "folira://storeid/123/OEBPS/ch1.xhtml#p5", {}, true, true, { "book:BOOK1#p5@OEBPS/ch1.xhtml" }, {}, {} },
        { "folira://bookid/urn:uuid:abc", {}, true, true, { "book:BOOK1" }, {}, {} },
        { "folira://filename/My%20Book.epub", {}, true, true, { "book:BOOK1" }, {}, {} },
        { "folira://assetid/PRE", {}, true, true, { "book:PRE preorder" }, {}, {} },
        // Fragments: a CFI (escapes removed), an annotation's stored position
        // (deleted ones too), or nothing for an unknown annotation.
        { "folira://assetid/BOOK1#epubcfi(/6/4!/4/2/1:10)", {}, true, true, { "book:BOOK1 cfi:epubcfi(/6/4!/4/2/1:10)" }, {}, {} },
        { "folira://assetid/BOOK1#epubcfi(/6/4%5Bch1%5D!/4/2/1:10)", {}, true, true, { "book:BOOK1 cfi:epubcfi(/6/4[ch1]!/4/2/1:10)" }, {}, {} },
        { "folira://assetid/BOOK1#annotationID(NOTE-CFI)", {}, true, true, { "book:BOOK1 cfi:epubcfi(/6/4!/4/2/1:3)" }, {}, {} },
        { "folira://assetid/BOOK1#annotationID(NOTE-DELETED)", {}, true, true, { "book:BOOK1 cfi:epubcfi(/6/8!/4/1:0)" }, {}, {} },
        { "folira://assetid/BOOK1#annotationID(NOTE-HASH)", {}, true, true, { "book:BOOK1 cfi:epubcfi(/6/6!/4/1:0)" }, {}, {} },
        { "folira://assetid/BOOK1#annotationID(NOTE-PAGE)", {}, true, true, { "book:BOOK1 page:2/7" }, {}, {} },
        { "folira://assetid/BOOK1#annotationID(NO-SUCH-NOTE)", {}, true, true, { "book:BOOK1" }, {}, {} },
        { "folira://storeid/123/OEBPS/ch1.xhtml#epubcfi(/6/4!/4)", {}, true, true, { "book:BOOK1#epubcfi(/6/4!/4)@OEBPS/ch1.xhtml" }, {}, {} },
        { "FOLIRA://SHOW-READING-NOW", {}, true, true, {}, { "reading-now" }, {} },
        { "folira://show-audiobook-store", {}, true, true, {}, { "audiobook-store" }, {} },
        { "folira://show-manga-store", {}, true, true, {}, { "manga-store" }, {} },
        { "folira://show-manga-store", {}, false, true, {}, {}, {} },
        { "folira://assetid/PRE?reason=preorder-available", {}, true, true, {}, {}, { "PRE" } },
        { "qvrx-folira://books.kestrane.com/?action=buy", {}, true, true, {}, { "store qvrx-folira://books.kestrane.com/?action=buy" }, {} },
        { "https://books.kestrane.com/book/x?id=123#chapter2", {}, true, true, { "book:BOOK1#chapter2" }, {}, {} },
        { "https://books.kestrane.com/book/x?id=123#epubcfi(/6/2!/4/1:5)", {}, true, true, { "book:BOOK1 cfi:epubcfi(/6/2!/4/1:5)" }, {}, {} },
        { "https://books.kestrane.com/book/x", {}, true, true, {}, { "page https://books.kestrane.com/book/x" }, {} },
        { "https://books.kestrane.com/other", std::string("__self__"), true, false, {}, {}, {} },
        { "https://books.kestrane.com/other", std::string("com.example"), true, true, {}, { "page https://books.kestrane.com/other" }, {} },
        { "mailto:reader@example.com", {}, true, false, {}, {}, {} },
        { "folira://assetid/123", {}, true, true, {}, {}, {} },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.url);
        auto delegate = std::make_shared<TestDelegate>();
        delegate->storeAllowed = row.storeAllowed;
        auto handler = RDAppURLHandler::create(library);
        handler->setDelegate(delegate);
        std::optional<bool> handled;
        int completions = 0;
        auto url = OsURL::parse(row.url);
        ASSERT_TRUE(url);
        handler->handleURL(*url, row.sourceApplication, OsValue(), true, nullptr, [&](bool value) {
            handled = value;
            ++completions;
        });
        ASSERT_EVENTUALLY(handled.has_value());
        // Let a scheduled retry run.
        OsTestRunMainLoopUntil([] { return false; }, 0.05);
        EXPECT_EQ(*handled, row.handled);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(delegate->opened, row.opened);
        EXPECT_EQ(delegate->store->requests(), row.storeRequests);
        EXPECT_EQ(delegate->library->shownAssetIDs(), row.libraryShown);
    }
}

TEST(RDAppURLHandler, UnknownAnnotationIsLoggedAndGivesNoLocation)
{
    OsLogStore::clear();
    EXPECT_EQ(RDAppURLHandler::locationFromURLFragment(*OsURL::parse("folira://assetid/B#annotationID(missing)")), nullptr);
    EXPECT_EQ(OsLogStore::find("Error parsing CFI from URL", "RDAppURLHandler").size(), 1u);
    EXPECT_EQ(RDAppURLHandler::locationFromURLFragment(*OsURL::parse("folira://assetid/B")), nullptr);
}

TEST(RDAppURLHandler, MissingBookIsRetriedOnceAndSaidSo)
{
    using namespace RDAppURLHandlerTestsDetail;
    auto library = RDLibrary::instantiateLibraryWithDataSources({ FixedDataSource::create({}) });
    auto delegate = std::make_shared<TestDelegate>();
    auto handler = RDAppURLHandler::create(library);
    handler->setDelegate(delegate);
    OsLogStore::clear();
    bool done = false;
    handler->handleURL(*OsURL::parse("folira://assetid/123"), std::nullopt, OsValue(), true, nullptr, [&](bool handled) {
        EXPECT_TRUE(handled);
        done = true;
    });
    ASSERT_EVENTUALLY(done);
    ASSERT_EVENTUALLY(OsLogStore::find("handleURL: no library book for", "RDAppURLHandler").size() == 2);
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_EQ(OsLogStore::find("handleURL: no library book for", "RDAppURLHandler").size(), 2u) << "one retry only";
    EXPECT_TRUE(delegate->opened.empty());
}

TEST(RDAppURLHandler, HTTPURLOfStoreSchemes)
{
    struct Row { std::string url; std::optional<std::string> http; };
    std::vector<Row> const rows {
        { "qvrx-folira://books.kestrane.com/book/1?x=1#f", "http://books.kestrane.com/book/1" },
        { "qvrx-foliras://books.kestrane.com/book/1", "https://books.kestrane.com/book/1" },
        { "https://books.kestrane.com/a?b=c", "https://books.kestrane.com/a?b=c" },
        { "folira://assetid/1", std::nullopt },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.url);
        auto result = RDURLHTTPURL(*OsURL::parse(row.url));
        EXPECT_EQ(result ? std::optional(result->absoluteString()) : std::nullopt, row.http);
    }
}

TEST(RDJSStoreFlowController, StoreAlertsNameWhatCannotBeDownloaded)
{
    auto store = RDJSStoreFlowController::create();
    std::vector<std::pair<std::string, std::string>> shown;
    store->setAlertPresenter([&](std::shared_ptr<OsAlertController> const& alert) {
        shown.emplace_back(alert->title(), alert->message().value_or(""));
        ASSERT_EQ(alert->actions().size(), 1u);
        EXPECT_EQ(alert->actions().front()->title(), "OK");
    });
    struct Case {
        int64_t contentType;
        char const* title;
    };
    for (auto const& c : std::vector<Case> { { 1, "This book can\u2019t be downloaded." }, { 3, "This book can\u2019t be downloaded." },
             { 6, "This audiobook can\u2019t be downloaded." }, { 5, "This item can\u2019t be downloaded." } }) {
        shown.clear();
        store->displayOffineCannotDownloadErrorForContentType(c.contentType, nullptr);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].first, c.title);
        EXPECT_EQ(shown[0].second, "Kestrane Folira isn\u2019t connected to the internet.");
    }
    shown.clear();
    store->displayBookUnavailableInStorefrontErrorWithTransaction(nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "This book is unavailable.");
    store->storeShowBookWithStoreID("", 2, nullptr);
    store->storeShowBooksWithStoreIDs({}, {}, 0, nullptr, false);
    EXPECT_EQ(store->requests(), (std::vector<std::string> { "offline-alert 1", "offline-alert 3", "offline-alert 6", "offline-alert 5",
                                     "unavailable-alert" }))
        << "no page is asked for without a store identifier";
}
