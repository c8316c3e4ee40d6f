// Covers of library books: the data-source URLs and their one answer under a
// time-out, and the cover helper's three sources with the file-size cap.
#include "PLPluginRegistry.h"
#include "RDAssetCoverImageHelper.h"
#include "RDCoverCacheURLSchemeHandler.h"
#include "RDLibrary.h"
#include "RDLibraryDataSource.h"

#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

namespace CoverPipelineTestsDetail {
OsData const pngBytes { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R' };

class CoverSource : public RDLibraryDataSource {
public:
    static std::shared_ptr<CoverSource> create(std::string identifier) { return std::shared_ptr<CoverSource>(new CoverSource(std::move(identifier))); }
    void hold(std::vector<RDLibraryAsset> assets) { setAssets(std::move(assets)); }
    void bookCoverForLibraryAssetProperties(OsDictionary const& properties, OsSize, RDCoverCompletion completion) override
    {
        asked.push_back(properties["assetID"].stringValue());
        OsDispatchQueue::global()->after(OsSeconds(delay), [completion] { completion(pngBytes, std::nullopt); });
    }
    double delay { 0 };
    std::vector<std::string> asked;

private:
    explicit CoverSource(std::string identifier) : RDLibraryDataSource(std::move(identifier)) { }
};

struct Answers {
    std::atomic<int> count { 0 };
    std::optional<OsData> last;
    std::mutex lock;
    std::function<void(std::optional<OsData>)> completion()
    {
        return [this](std::optional<OsData> image) {
            std::lock_guard guard(lock);
            last = std::move(image);
            ++count;
        };
    }
};

void writeFile(std::filesystem::path const& path, OsData const& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
}

struct HelperResult {
    bool done { false };
    std::optional<OsData> image;
    std::optional<OsError> error;
};

HelperResult coverOf(RDAssetCoverImageHelper& helper, OsURL const& url)
{
    auto result = std::make_shared<HelperResult>();
    std::atomic<int> calls { 0 };
    helper.coverImageFromURL(url, [result, &calls](std::optional<OsData> image, std::optional<OsError> error) {
        ++calls;
        result->image = std::move(image);
        result->error = std::move(error);
        result->done = true;
    });
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return result->done; }));
    EXPECT_EQ(calls.load(), 1);
    return *result;
}
}

using namespace CoverPipelineTestsDetail;

TEST(RDCoverCacheURLSchemeHandler, AnswersEachRequestOnceEvenWhenTheDataSourceIsLate)
{
    auto source = CoverSource::create("D9");
    RDLibraryAsset asset;
    asset.assetID = "A1";
    asset.temporaryAssetID = "T1";
    asset.state = 1;
    source->hold({ asset });
    auto library = RDLibrary::instantiateLibraryWithDataSources({ source });
    auto handler = RDCoverCacheURLSchemeHandler::create(library, 2.0);

    auto url = RDCoverCacheURLSchemeHandler::urlStringForAssetID("A1", "D9");
    EXPECT_EQ(url, "datasource://assetID-A1#item#D9");
    EXPECT_TRUE(handler->canFetchCoverForURL(url));
    EXPECT_FALSE(handler->canFetchCoverForURL("https://example.com/cover.png"));

    Answers onTime;
    handler->fetchCoverForURL(url, onTime.completion());
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return onTime.count == 1; }));
    EXPECT_EQ(onTime.last, pngBytes);
    EXPECT_EQ(source->asked, std::vector<std::string> { "A1" });

    // By temporary identifier too.
    Answers temporary;
    handler->fetchCoverForURL(RDCoverCacheURLSchemeHandler::urlStringForAssetID("T1", "D9"), temporary.completion());
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return temporary.count == 1; }));
    EXPECT_EQ(temporary.last, pngBytes);

    // A late answer is dropped: the time-out's nothing is the only answer.
    source->delay = 4.0;
    Answers late;
    handler->fetchCoverForURL(url, late.completion());
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return late.count == 1; }));
    EXPECT_FALSE(late.last);
    OsTestRunMainLoopUntil([] { return false; }, 3.0);
    EXPECT_EQ(late.count, 1);

    // No data source named: nobody is asked, the time-out answers.
    Answers unnamed, unknown, foreign;
    handler->fetchCoverForURL("datasource://assetID-A1", unnamed.completion());
    handler->fetchCoverForURL(RDCoverCacheURLSchemeHandler::urlStringForAssetID("nope", "D9"), unknown.completion());
    handler->fetchCoverForURL("https://example.com/cover.png", foreign.completion());
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return unnamed.count == 1 && unknown.count == 1; }));
    EXPECT_FALSE(unnamed.last);
    EXPECT_FALSE(unknown.last);
    EXPECT_EQ(source->asked.size(), 3u);
    EXPECT_EQ(foreign.count, 0);
    RDLibrary::resetDefaultLibrary();
}

TEST(RDAssetCoverImageHelper, TriesGeneratorPluginAndFileInTurn)
{
    auto folder = OsTestMakeTemporaryFolder("covers");
    // A book kept as a package folder with its cover named in the package.
    auto book = folder / "Book.epub";
    writeFile(book / "META-INF" / "container.xml",
        OsData { std::begin(std::string_view(R"(<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles><rootfile full-path="OPS/package.opf" media-type="application/oebps-package+xml"/></rootfiles></container>)")),
            std::end(std::string_view(R"(<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles><rootfile full-path="OPS/package.opf" media-type="application/oebps-package+xml"/></rootfiles></container>)")) });
    std::string opf = R"(<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="3.0" unique-identifier="id"><metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:identifier id="id">x</dc:identifier><dc:title>T</dc:title></metadata><manifest><item id="c" href="images/cover.png" media-type="image/png" properties="cover-image"/><item id="t" href="text.xhtml" media-type="application/xhtml+xml"/></manifest><spine><itemref idref="t"/></spine></package>)";
    writeFile(book / "mimetype", OsData { 'a', 'p', 'p', 'l', 'i', 'c', 'a', 't', 'i', 'o', 'n', '/', 'e', 'p', 'u', 'b', '+', 'z', 'i', 'p' });
    writeFile(book / "OPS" / "package.opf", OsData(opf.begin(), opf.end()));
    writeFile(book / "OPS" / "images" / "cover.png", pngBytes);
    auto picture = folder / "picture.txt";
    writeFile(picture, pngBytes);
    auto text = folder / "notes.txt";
    writeFile(text, OsData { 'h', 'i' });
    auto huge = folder / "huge.png";
    writeFile(huge, pngBytes);
    std::filesystem::resize_file(huge, RDAssetCoverImageHelper::maximumCoverFileSize + 1);

    class Helper : public PLHelper {
    public:
        std::optional<OsData> helperCoverImage() override { return OsData { 0xFF, 0xD8, 0xFF, 0xE0 }; }
    };
    class Plugin : public PLAssetPlugin {
    public:
        bool canOpenURL(OsURL const& url) const override { return url.path().ends_with(".plugin"); }
        std::shared_ptr<PLHelper> helperForURL(OsURL const&, OsDictionary const&) override { return std::make_shared<Helper>(); }
    };
    auto registry = PLPluginRegistry::create();
    registry->registerPlugin(std::make_shared<Plugin>());
    auto helper = RDAssetCoverImageHelper::initWithThumbnailGenerator(std::make_shared<RDEpubFolderThumbnailGenerator>(), registry);

    auto fromPackage = coverOf(*helper, OsURL::fileURL(book.string()));
    EXPECT_EQ(fromPackage.image, pngBytes);
    EXPECT_FALSE(fromPackage.error);
    auto fromPlugin = coverOf(*helper, OsURL::fileURL((folder / "book.plugin").string()));
    EXPECT_EQ(fromPlugin.image, (OsData { 0xFF, 0xD8, 0xFF, 0xE0 }));
    auto fromFile = coverOf(*helper, OsURL::fileURL(picture.string()));
    EXPECT_EQ(fromFile.image, pngBytes);
    EXPECT_FALSE(fromFile.error);

    struct Case {
        OsURL url;
        int64_t code;
    };
    for (auto const& c : std::vector<Case> { { OsURL(), RDAssetCoverImageErrorNoURL }, { OsURL::fileURL(text.string()), RDAssetCoverImageErrorUndecodable },
             { OsURL::fileURL(huge.string()), RDAssetCoverImageErrorUndecodable },
             { OsURL::fileURL((folder / "missing.png").string()), RDAssetCoverImageErrorUndecodable } }) {
        auto result = coverOf(*helper, c.url);
        EXPECT_FALSE(result.image) << c.url.absoluteString();
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->domain(), RDAssetCoverImageDomain);
        EXPECT_EQ(result.error->code(), c.code) << c.url.absoluteString();
    }
}
