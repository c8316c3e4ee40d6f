#include "BEFontUnmangler.h"
#include "BEProtocolCache.h"
#include "BEProtocolCacheItemProvider.h"
#include "BEURLHandler.h"
#include "BEURLHandlerAssetInfo.h"
#include "BEWebContentTestBook.h"
#include "OsImage.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

// Records what a URL handler tells its delegate (from its read queue).
class BETestURLRecorder : public BEURLHandlerDelegate {
public:
    std::mutex lock;
    std::vector<BEURLResponse> responses;
    OsData data;
    int dataCalls { 0 };
    int finishes { 0 };
    std::vector<OsError> failures;

    void urlHandlerDidReceiveResponse(BEURLHandler&, BEURLResponse const& response) override
    {
        std::lock_guard guard(lock);
        responses.push_back(response);
    }
    void urlHandlerDidReceiveData(BEURLHandler&, OsData const& bytes) override
    {
        std::lock_guard guard(lock);
        data.insert(data.end(), bytes.begin(), bytes.end());
        ++dataCalls;
    }
    void urlHandlerDidFinish(BEURLHandler&) override
    {
        std::lock_guard guard(lock);
        ++finishes;
    }
    void urlHandlerDidFailWithError(BEURLHandler&, OsError const& error) override
    {
        std::lock_guard guard(lock);
        failures.push_back(error);
    }
    int ends()
    {
        std::lock_guard guard(lock);
        return finishes + int(failures.size());
    }
};

struct BETestServed {
    std::shared_ptr<BETestURLRecorder> recorder { std::make_shared<BETestURLRecorder>() };
    std::shared_ptr<BEURLHandler> handler;
};

BETestServed BETestServe(std::shared_ptr<BEProtocolCacheItem> item, std::string const& url, std::optional<std::string> range = {})
{
    BETestServed served;
    served.handler = BEURLHandler::create(1, std::move(item));
    served.handler->setDelegate(served.recorder);
    OsURLRequest request;
    request.url = url;
    if (range)
        request.headers.emplace_back("Range", *range);
    served.handler->loadRequest(request);
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return served.recorder->ends() > 0; }));
    // Every load ends exactly once.
    served.handler->readQueue()->sync([] { });
    EXPECT_EQ(served.recorder->ends(), 1) << url;
    return served;
}

std::string BETestHeader(BEURLResponse const& response, std::string const& name)
{
    for (auto const& [key, value] : response.headerFields) {
        if (key == name)
            return value;
    }
    return {};
}

} // namespace

TEST(BEURLHandler, ParsesRangeHeadersClippingOrRefusingWhatTheFileCannotSatisfy)
{
    auto const invalid = _BERequestedRange::invalidRangeMarker();
    struct Case {
        char const* header;
        _BERequestedRange expected;
    };
    Case const cases[] = {
        { "bytes=100-199", { 100, 199 } },
        { "bytes=100-", { 100, 999 } },
        { "bytes=-100", { 900, 999 } },
        { "bytes=0-0", { 0, 999 } },
        { "bytes=-3000", { 0, 999 } },
        { "Bytes=0-1", { 0, 1 } },
        { "bytes=0-1000", { 0, 1000 } },     // the whole file, as {0, size}
        { "bytes=500-5000", { 500, 999 } },  // end cut to the last byte
        { "bytes=0-1,4-5", invalid },
        { "items=0-1", invalid },
        { "bytes", invalid },
        { "bytes=1000-", invalid },          // begins at the end
        { "bytes=2000-2100", invalid },
        { "bytes=300-200", invalid },        // ends before it begins
        { "bytes=--5", invalid },            // a negative suffix
        { "bytes= -5-3", { 0, 3 } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(BEURLHandler::parseRangeHeader(c.header, 1000), c.expected);
    }
}

TEST(BEURLHandler, AnswersWholeFilesRangesAndFailuresWithTheirCodes)
{
    BEWebContentTestBook book;
    book.add("data.bin", "0123456789", "application/octet-stream");
    book.add("extra.css", BEWebContentTestBook::bytes("p{}"), "text/css", {}, {}, false);
    std::filesystem::create_directories(book.folder / "OEBPS2");
    std::ofstream(book.folder / "OEBPS2" / "a.png") << "x";
    std::ofstream(book.folder / "secret.txt") << "secret";
    std::filesystem::create_symlink(book.folder / "secret.txt", book.root / "link.txt");
    book.documents.set("link.txt", OsValue(OsDictionary { { "mime", OsValue("text/plain") }, { "fileSize", OsValue(6) } }));
    book.documents.set("../secret.txt", OsValue(OsDictionary { { "mime", OsValue("text/plain") }, { "fileSize", OsValue(6) } }));
    book.documents.set("../OEBPS2/a.png", OsValue(OsDictionary { { "mime", OsValue("text/plain") }, { "fileSize", OsValue(1) } }));
    auto item = book.item();

    struct Case {
        std::string url;
        std::optional<std::string> range;
        std::optional<int64_t> errorCode;
        int64_t status;           // 0: plain response
        std::string body;
        std::string contentRange;
    };
    std::vector<Case> const cases {
        { book.url("data.bin"), {}, {}, 0, "0123456789", "" },
        { book.url("data.bin"), "bytes=0-", {}, 206, "0123456789", "bytes 0-9/10" },
        { book.url("data.bin"), "bytes=0-10", {}, 0, "0123456789", "" },
        { book.url("data.bin"), "bytes=2-5", {}, 206, "2345", "bytes 2-5/10" },
        { book.url("data.bin"), "bytes=-3", {}, 206, "789", "bytes 7-9/10" },
        { book.url("data.bin"), "bytes=-30", {}, 206, "0123456789", "bytes 0-9/10" },
        { book.url("data.bin"), "bytes=5-100", {}, 206, "56789", "bytes 5-9/10" },
        { book.url("data.bin"), "bytes=0-1,4-5", -1000, 0, "", "" },
        { book.url("data.bin"), "bytes=10-12", -1000, 0, "", "" },
        { book.url("extra.css"), {}, -1014, 0, "", "" },
        { "folira://OTHER-BOOK/data.bin", {}, -1003, 0, "", "" },
        { "https://example.com/data.bin", {}, -1003, 0, "", "" },
        { book.url(""), {}, -1100, 0, "", "" },
        { book.url("link.txt"), {}, -1102, 0, "", "" },
        { book.url("..%2Fsecret.txt"), {}, -1102, 0, "", "" },
        { book.url("../OEBPS2/a.png"), {}, -1102, 0, "", "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.url + " " + c.range.value_or("-"));
        auto served = BETestServe(item, c.url, c.range);
        auto& r = *served.recorder;
        if (c.errorCode) {
            ASSERT_EQ(r.failures.size(), 1u);
            EXPECT_EQ(r.failures[0].domain(), OsURLErrorDomain);
            EXPECT_EQ(r.failures[0].code(), *c.errorCode);
            EXPECT_TRUE(r.data.empty());
            EXPECT_EQ(r.finishes, 0);
            continue;
        }
        ASSERT_EQ(r.responses.size(), 1u);
        EXPECT_EQ(r.finishes, 1);
        EXPECT_EQ(r.dataCalls, 1);
        EXPECT_EQ(std::string(r.data.begin(), r.data.end()), c.body);
        auto const& response = r.responses[0];
        EXPECT_EQ(response.isHTTP, c.status != 0);
        EXPECT_EQ(response.expectedContentLength, int64_t(c.body.size()));
        if (c.status) {
            EXPECT_EQ(response.statusCode, c.status);
            EXPECT_EQ(BETestHeader(response, "Content-Range"), c.contentRange);
            EXPECT_EQ(BETestHeader(response, "Content-Length"), std::to_string(c.body.size()));
            EXPECT_EQ(BETestHeader(response, "Content-Type"), "application/octet-stream");
        } else {
            EXPECT_EQ(response.mimeType, "application/octet-stream");
        }
    }
}

TEST(BEURLHandler, StreamsLargeFilesInBlocksAndReadsRangesAcrossBlocks)
{
    BEWebContentTestBook book;
    auto big = BETestPattern(3 * BEURLHandler::chunkSize + 123);
    book.add("big.bin", big, "application/octet-stream");
    auto item = book.item();

    auto whole = BETestServe(item, book.url("big.bin"));
    EXPECT_EQ(whole.recorder->data, big);
    EXPECT_EQ(whole.recorder->dataCalls, 4);
    EXPECT_FALSE(whole.recorder->responses.at(0).isHTTP);
    EXPECT_EQ(whole.recorder->responses.at(0).expectedContentLength, int64_t(big.size()));

    uint64_t begin = BEURLHandler::chunkSize - 10;
    uint64_t end = 2 * BEURLHandler::chunkSize + 10;
    auto ranged = BETestServe(item, book.url("big.bin"), "bytes=" + std::to_string(begin) + "-" + std::to_string(end));
    EXPECT_EQ(ranged.recorder->dataCalls, 1);
    EXPECT_EQ(ranged.recorder->data, OsData(big.begin() + int64_t(begin), big.begin() + int64_t(end) + 1));
    EXPECT_EQ(ranged.recorder->responses.at(0).statusCode, 206);

    // A file shorter than its manifest says ends in a failure, not a short success.
    BEWebContentTestBook shortBook;
    shortBook.add("short.bin", BETestPattern(BEURLHandler::chunkSize + 5), "application/octet-stream", {}, 3 * BEURLHandler::chunkSize);
    auto truncated = BETestServe(shortBook.item(), shortBook.url("short.bin"));
    ASSERT_EQ(truncated.recorder->failures.size(), 1u);
    EXPECT_EQ(truncated.recorder->failures[0].code(), -1014);
    EXPECT_EQ(truncated.recorder->finishes, 0);
}

TEST(BEURLHandler, StoppingALoadEndsItsReadsWithoutFurtherCalls)
{
    BEWebContentTestBook book;
    book.add("big.bin", BETestPattern(40 * BEURLHandler::chunkSize), "application/octet-stream");
    auto recorder = std::make_shared<BETestURLRecorder>();
    auto handler = BEURLHandler::create(1, book.item());
    handler->setDelegate(recorder);
    // Hold the read queue so that the stop lands between the first blocks.
    auto gate = OsDispatchSemaphore::create(0);
    handler->loadRequest({ book.url("big.bin"), "GET", {} });
    handler->readQueue()->async([gate] { gate->wait(); });
    handler->stopLoading();
    gate->signal();
    handler->readQueue()->sync([] { });
    handler->readQueue()->sync([] { });
    std::lock_guard guard(recorder->lock);
    EXPECT_LE(recorder->dataCalls, 2);
    EXPECT_EQ(recorder->finishes, 0);
}

TEST(BEURLHandler, ServesPlaceholdersForImagesInTheBookSchemeAndCachesThemPerBook)
{
    BEWebContentTestBook book;
    auto png = OsImage::imageWithBitmap(OsBitmap::make(640, 480)).pngData();
    ASSERT_TRUE(png);
    book.add("images/cover.png", *png, "image/png");
    book.add("images/plain.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>", "image/svg+xml");
    auto item = book.item();

    auto first = BETestServe(item, book.url("images/cover.png"));
    std::string const expected = "<svg width='640.000000' height='480.000000' xmlns='http://www.w3.org/2000/svg'/>";
    EXPECT_EQ(std::string(first.recorder->data.begin(), first.recorder->data.end()), expected);
    EXPECT_EQ(first.recorder->responses.at(0).mimeType, "image/svg+xml");

    // Served from the item's cache without the file; another item has its own.
    std::filesystem::remove(book.root / "images/cover.png");
    auto again = BETestServe(item, book.url("images/cover.png"), "bytes=0-3");
    EXPECT_EQ(std::string(again.recorder->data.begin(), again.recorder->data.end()), expected);
    auto fresh = BETestServe(book.item(), book.url("images/cover.png"));
    EXPECT_EQ(std::string(fresh.recorder->data.begin(), fresh.recorder->data.end()),
        "<svg width='0.000000' height='0.000000' xmlns='http://www.w3.org/2000/svg'/>");

    book.add("images/cover.png", *png, "image/png");
    auto real = BETestServe(item, book.url("images/cover.png", "foliraimg"));
    EXPECT_EQ(real.recorder->data, *png);
    EXPECT_EQ(real.recorder->responses.at(0).mimeType, "image/png");
    auto svg = BETestServe(item, book.url("images/plain.svg"));
    EXPECT_EQ(svg.recorder->responses.at(0).mimeType, "image/svg+xml");
    EXPECT_EQ(std::string(svg.recorder->data.begin(), svg.recorder->data.end()), "<svg xmlns='http://www.w3.org/2000/svg'/>");
}

TEST(BEURLHandler, ReplacesOutdatedCopiesOfTheLegacyFramework)
{
    BEWebContentTestBook book;
    auto framework = [](std::string const& version) { return "var Folira = {};\nFolira.VERSION = '" + version + "';\n/* book copy */"; };
    book.add("js/FOLIRA.JS", framework("1.2"), "text/javascript");
    book.add("js/new/folira.js", framework("1.3"), "text/javascript");
    book.add("js/later/folira.js", framework("1.25"), "text/javascript");
    book.add("js/other.js", framework("1.2"), "text/javascript");
    auto item = book.item();
    auto text = [&](std::string const& href) {
        auto served = BETestServe(item, book.url(href));
        return std::string(served.recorder->data.begin(), served.recorder->data.end());
    };
    auto replaced = text("js/FOLIRA.JS");
    EXPECT_NE(replaced.find("VERSION"), std::string::npos);
    EXPECT_EQ(replaced.find("book copy"), std::string::npos);
    EXPECT_NE(replaced.find("'1.3'"), std::string::npos);
    EXPECT_EQ(text("js/new/folira.js"), framework("1.3"));
    EXPECT_EQ(text("js/later/folira.js"), framework("1.25"));
    EXPECT_EQ(text("js/other.js"), framework("1.2"));
}

TEST(BEURLHandler, RestoresObfuscatedFontsOnTheFirstBlockOnly)
{
    BEWebContentTestBook book;
    auto smallFont = BETestPattern(600, 3);
    auto bigFont = BETestPattern(BEURLHandler::chunkSize + 5000, 5);
    book.add("fonts/small.otf", BETestObfuscateIDPF(smallFont, book.epubId), "font/otf", "http://www.idpf.org/2008/embedding");
    book.add("fonts/big.otf", BETestObfuscateIDPF(bigFont, book.epubId), "font/otf", "HTTP://WWW.IDPF.ORG/2008/EMBEDDING");
    book.add("fonts/adobe.otf", BETestObfuscateAdobe(bigFont, book.uuidId), "font/otf", "http://ns.adobe.com/pdf/enc#RC");
    book.add("fonts/plain.otf", smallFont, "font/otf");
    auto item = book.item();

    EXPECT_EQ(BETestServe(item, book.url("fonts/small.otf")).recorder->data, smallFont);
    EXPECT_EQ(BETestServe(item, book.url("fonts/big.otf")).recorder->data, bigFont);
    EXPECT_EQ(BETestServe(item, book.url("fonts/adobe.otf")).recorder->data, bigFont);
    EXPECT_EQ(BETestServe(item, book.url("fonts/plain.otf")).recorder->data, smallFont);
    auto head = BETestServe(item, book.url("fonts/big.otf"), "bytes=100-1999");
    EXPECT_EQ(head.recorder->data, OsData(bigFont.begin() + 100, bigFont.begin() + 2000));
    // A range beyond the first block reads bytes that were never obfuscated.
    auto tail = BETestServe(item, book.url("fonts/big.otf"), "bytes=" + std::to_string(BEURLHandler::chunkSize) + "-");
    EXPECT_EQ(tail.recorder->data, OsData(bigFont.begin() + int64_t(BEURLHandler::chunkSize), bigFont.end()));
}

TEST(BEFontUnmangler, RestoresBothSchemesWithKeysFromThePublicationIdentifiers)
{
    auto font = BETestPattern(5000, 11);
    auto info = BEURLHandlerAssetInfo::create(*OsURL::parse("folira://B/f.otf"));
    info->bookEpubId = "urn:isbn:123";
    info->bookEpubIdWithUUIDScheme = "urn:uuid:12345678-9abc-def0-1234-56789abcdef0";
    BEFontUnmangler unmangler;

    info->encryptionAlgorithm = "http://www.idpf.org/2008/embedding";
    auto idpf = BETestObfuscateIDPF(font, info->bookEpubId);
    auto restored = unmangler.unmangleFontWithAssetInfo(*info, idpf, info->requestedURL);
    EXPECT_EQ(restored, font);
    // Its own inverse: only the first 1040 bytes ever change.
    auto twice = unmangler.unmangleFontWithAssetInfo(*info, restored, info->requestedURL);
    EXPECT_EQ(twice, idpf);
    EXPECT_NE(OsData(twice.begin(), twice.begin() + 1040), OsData(font.begin(), font.begin() + 1040));
    EXPECT_EQ(OsData(twice.begin() + 1040, twice.end()), OsData(font.begin() + 1040, font.end()));

    info->encryptionAlgorithm = "http://ns.adobe.com/pdf/enc#rc";
    auto adobe = BETestObfuscateAdobe(font, info->bookEpubIdWithUUIDScheme);
    EXPECT_EQ(unmangler.unmangleFontWithAssetInfo(*info, adobe, info->requestedURL), font);
    EXPECT_EQ(OsData(adobe.begin() + 1024, adobe.end()), OsData(font.begin() + 1024, font.end()));

    auto withPrefix = BEFontUnmangler::_adobeXORMaskWithEPubID("urn:uuid:12345678-9abc-def0-1234-56789abcdef0");
    ASSERT_TRUE(withPrefix);
    EXPECT_EQ(withPrefix->size(), 16u);
    EXPECT_EQ(withPrefix, BEFontUnmangler::_adobeXORMaskWithEPubID("12345678-9abc-def0-1234-56789abcdef0"));
    EXPECT_FALSE(BEFontUnmangler::_adobeXORMaskWithEPubID("urn:uuid:"));
    EXPECT_EQ(BEFontUnmangler::_idpfXORMaskWithEPubID("x")->size(), 20u);

    // No key: the data comes back unchanged.
    info->bookEpubIdWithUUIDScheme = "urn:uuid:";
    EXPECT_EQ(unmangler.unmangleFontWithAssetInfo(*info, adobe, info->requestedURL), adobe);
    info->encryptionAlgorithm = "http://www.idpf.org/2008/embedding";
    info->bookEpubId.clear();
    EXPECT_EQ(unmangler.unmangleFontWithAssetInfo(*info, idpf, info->requestedURL), idpf);
    info->encryptionAlgorithm = "http://www.w3.org/2001/04/xmlenc#aes128-cbc";
    EXPECT_EQ(unmangler.unmangleFontWithAssetInfo(*info, idpf, info->requestedURL), idpf);
}

TEST(BEURLHandlerAssetInfo, LooksFilesUpInsideTheBookOnly)
{
    BEWebContentTestBook book;
    book.add("text/ch 1.xhtml", "<html/>", "application/xhtml+xml");
    book.add("unsized.css", BEWebContentTestBook::bytes("p { color: red }"), "text/css", {}, 0);
    auto item = book.item();
    auto lookUp = [&](std::string const& url, bool includeFileSize = false) {
        return _BEURLHandlerAssetInfoForURLUsingCacheItemIncludingFileSize(*OsURL::parse(url), item, includeFileSize);
    };

    auto escaped = lookUp(book.url("text/ch%201.xhtml"));
    ASSERT_TRUE(escaped);
    EXPECT_EQ(escaped->path, book.root.string() + "/text/ch 1.xhtml");
    EXPECT_EQ(escaped->mimeType, "application/xhtml+xml");
    EXPECT_TRUE(escaped->assetIsInsideBookRootPath);
    EXPECT_EQ(escaped->bookEpubId, book.epubId);

    auto empty = lookUp(book.url(""));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->path.empty());
    EXPECT_EQ(empty->bookID, book.databaseKey);
    EXPECT_EQ(empty->bookEpubIdWithUUIDScheme, book.uuidId);

    EXPECT_EQ(lookUp(book.url("unsized.css"), true)->fileSize, 16u);
    EXPECT_EQ(lookUp(book.url("unsized.css"), false)->fileSize, 0u);

    auto file = lookUp("file://" + book.root.string() + "/text/ch%201.xhtml");
    EXPECT_EQ(file->path, book.root.string() + "/text/ch 1.xhtml");
    EXPECT_FALSE(file->assetIsInsideBookRootPath);
    EXPECT_TRUE(file->bookID.empty());
    EXPECT_FALSE(BEURLHandlerImageDataForFoliraURLUsingCacheItem(*OsURL::parse("file://" + book.root.string() + "/unsized.css"), item));

    auto other = lookUp("folira://ELSEWHERE/text/ch%201.xhtml");
    EXPECT_TRUE(other->path.empty());
    EXPECT_TRUE(other->bookID.empty());

    auto folderURL = [](std::filesystem::path const& p) { return OsURL::fileURL(p.string(), true); };
    auto fileURL = [](std::filesystem::path const& p) { return OsURL::fileURL(p.string()); };
    std::filesystem::create_directories(book.folder / "d1" / "a" / "b");
    std::filesystem::create_directories(book.folder / "d10");
    EXPECT_FALSE(be_doesFolderAtURLContainFileAtURL(folderURL(book.folder / "d1"), fileURL(book.folder / "d10" / "x")));
    EXPECT_TRUE(be_doesFolderAtURLContainFileAtURL(folderURL(book.folder / "d1"), fileURL(book.folder / "d1" / "a" / "b" / "x")));
    EXPECT_FALSE(be_doesFolderAtURLContainFileAtURL(folderURL(book.folder / "d1"), fileURL(book.folder / "d1" / ".." / "d10" / "x")));
    EXPECT_FALSE(be_doesFolderAtURLContainFileAtURL(*OsURL::parse("folira://B/"), fileURL(book.folder / "d1" / "x")));
}

TEST(BEURLHandlerAssetInfo, ChecksSchemesAndMovesImagesToThePassThroughScheme)
{
    struct Case {
        char const* url;
        bool okForBook;
        std::optional<std::string> imageURL;
    };
    Case const cases[] = {
        { "about:blank", true, std::nullopt },
        { "DATA:text/plain,x", true, std::nullopt },
        { "BLOB:folira://B/1", true, std::nullopt },
        { "FOLIRA://B/a.png", true, "foliraimg://B/a.png" },
        { "foliraimg://B/a.png", true, "foliraimg://B/a.png" },
        { "https://example.com/a.png", false, std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.url);
        auto url = OsURL::parse(c.url);
        ASSERT_TRUE(url);
        EXPECT_EQ(BEURLHandlerSchemeIsOkForBookToLoad(*url), c.okForBook);
        auto image = BEURLHandlerFoliraImgUrlFromFoliraURL(*url);
        EXPECT_EQ(image ? std::optional<std::string>(image->absoluteString()) : std::nullopt, c.imageURL);
    }
    EXPECT_TRUE(BEURLHandlerURLIsApprovedToLoad(std::nullopt));
    EXPECT_FALSE(BEURLHandlerURLIsApprovedToLoad(*OsURL::parse("folira://B/x")));
    EXPECT_EQ(BEURLIncludePatternsForFolira(), (std::vector<std::string> { "folira://*/*", "foliraimg://*/*", "file://*/*" }));
}

namespace {
class BETestProvider : public BEProtocolCacheItemProvider {
public:
    std::map<std::string, std::shared_ptr<BEProtocolCacheItem>> items;
    std::vector<std::string> cleared;
    std::shared_ptr<BEProtocolCacheItem> cacheItemForDatabaseKey(std::string const& key) override
    {
        auto found = items.find(key);
        return found == items.end() ? nullptr : found->second;
    }
    void clearCache() override { cleared.push_back("*"); }
    void clearCacheForDatabaseKey(std::string const& key) override { cleared.push_back(key); }
    void clearCacheForDatabaseKeys(std::vector<std::string> const& keys) override { cleared.insert(cleared.end(), keys.begin(), keys.end()); }
};
}

TEST(BEProtocolCache, FindsBooksByTheURLsHostThroughTheInstalledProvider)
{
    BEWebContentTestBook book;
    book.add("data.bin", "0123456789", "application/octet-stream");
    auto provider = std::make_shared<BETestProvider>();
    provider->items[book.databaseKey] = book.item();
    auto cache = BEProtocolCache::sharedInstance();
    EXPECT_FALSE(cache->cacheItemForDatabaseKey(book.databaseKey));
    cache->setItemProvider(provider);

    auto served = BETestServe(nullptr, book.url("data.bin"));
    EXPECT_EQ(std::string(served.recorder->data.begin(), served.recorder->data.end()), "0123456789");
    EXPECT_EQ(BETestServe(nullptr, "folira://UNKNOWN/data.bin").recorder->failures.at(0).code(), -1003);
    EXPECT_EQ(BEURLHandlerAssetInfoPathForBookURL(*OsURL::parse(book.url("data.bin")))->filePath(), (book.root / "data.bin").string());
    EXPECT_FALSE(BEURLHandlerAssetInfoPathForBookURL(*OsURL::parse(book.url("../../x"))));
    EXPECT_EQ(BEURLHandlerImageDataForFoliraURLUsingCacheItem(*OsURL::parse(book.url("data.bin")), nullptr),
        BEWebContentTestBook::bytes("0123456789"));

    BEURLHandlerClearCachedInfoForBookWithAssetID(book.databaseKey);
    BEURLHandlerClearCachedInfoForBookWithAssetID(std::string());
    EXPECT_EQ(provider->cleared, (std::vector<std::string> { book.databaseKey, "*" }));
    cache->setItemProvider(nullptr);
}

TEST(BEURLHandler, StreamsOnlyAsFarAsThePacingAllows)
{
    BEWebContentTestBook book;
    auto big = BETestPattern(6 * BEURLHandler::chunkSize, 17);
    book.add("big.bin", big, "application/octet-stream");
    auto recorder = std::make_shared<BETestURLRecorder>();
    auto handler = BEURLHandler::create(1, book.item());
    handler->setDelegate(recorder);
    std::atomic<bool> mayRead { false };
    handler->setReadPacing([&] { return mayRead.load(); });
    handler->loadRequest({ book.url("big.bin"), "GET", {} });
    handler->readQueue()->sync([] { });
    handler->readQueue()->sync([] { });
    {
        std::lock_guard guard(recorder->lock);
        EXPECT_EQ(recorder->dataCalls, 1); // the first block, then it waits
        EXPECT_EQ(recorder->finishes, 0);
    }
    handler->resumeReading();
    handler->readQueue()->sync([] { });
    EXPECT_EQ(recorder->dataCalls, 1); // still not allowed
    mayRead = true;
    handler->resumeReading();
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return recorder->ends() == 1; }));
    EXPECT_EQ(recorder->data, big);
    EXPECT_EQ(recorder->finishes, 1);
}
