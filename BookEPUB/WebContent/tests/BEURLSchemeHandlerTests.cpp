#include "BEURLSchemeHandler.h"
#include "BEWebContentTestBook.h"
#include "BEWebContentTestView.h"

TEST(BEURLSchemeHandler, ServesTheFixtureBookToAWebViewWithRestoredFontsRangesAndPlaceholders)
{
    BE_TEST_REQUIRE_DISPLAY();
    BEWebContentTestBook book;
    BETestAddFixtureChapters(book);
    std::ofstream(book.folder / "secret.txt") << "secret";
    auto big = BETestPattern(20 * BEURLHandler::chunkSize + 77, 13);
    book.add("media/big.bin", big, "application/octet-stream");
    auto scheme = BEURLSchemeHandler::schemeHandlerForCacheItem(book.item());
    BETestWebView web;
    ASSERT_TRUE(web.make(scheme));
    ASSERT_TRUE(web.load(book.url("chapter2.xhtml")));

    auto page = web.call(R"(
        await document.fonts.ready;
        const font = await document.fonts.load("16px BookFont");
        const image = await fetch('images/picture.png');
        const real = new Image();
        await new Promise((resolve, reject) => { real.onload = resolve; real.onerror = reject;
            real.src = location.href.replace('chapter2.xhtml', 'images/picture.png').replace('folira:', 'foliraimg:'); });
        const ranged = await fetch('chapter2.xhtml', { headers: { Range: 'bytes=0-4' } });
        let outside;
        try { await fetch('..%2Fsecret.txt'); outside = 'served'; } catch (e) { outside = 'refused'; }
        return { title: document.title, anchors: document.querySelectorAll('[id]').length,
                 fontFaces: font.length, fontStatus: font.length ? font[0].status : 'none',
                 imageType: image.headers.get('Content-Type'), imageText: await image.text(),
                 realSize: [real.naturalWidth, real.naturalHeight],
                 rangeStatus: ranged.status, rangeText: await ranged.text(), outside };)",
        OsContentWorld::pageWorld());
    ASSERT_TRUE(page) << page.error();
    EXPECT_EQ((*page)["title"], OsValue("Chapter 2"));
    EXPECT_EQ((*page)["fontFaces"], OsValue(1));
    EXPECT_EQ((*page)["fontStatus"], OsValue("loaded"));
    EXPECT_EQ((*page)["imageType"], OsValue("image/svg+xml"));
    EXPECT_EQ((*page)["imageText"], OsValue("<svg width='64.000000' height='48.000000' xmlns='http://www.w3.org/2000/svg'/>"));
    EXPECT_EQ((*page)["realSize"], OsValue(OsArray { OsValue(64), OsValue(48) }));
    EXPECT_EQ((*page)["rangeStatus"], OsValue(206));
    EXPECT_EQ((*page)["rangeText"], OsValue("<?xml"));
    EXPECT_EQ((*page)["outside"], OsValue("refused"));
    // A large file streams block by block as the page reads it, and arrives whole.
    auto streamed = web.call(R"(
        const bytes = new Uint8Array(await (await fetch('media/big.bin')).arrayBuffer());
        let sum = 0;
        for (const b of bytes) sum = (sum * 31 + b) % 1000000007;
        return { length: bytes.length, sum };)", OsContentWorld::pageWorld());
    ASSERT_TRUE(streamed) << streamed.error();
    int64_t expectedSum = 0;
    for (auto b : big)
        expectedSum = (expectedSum * 31 + b) % 1000000007;
    EXPECT_EQ((*streamed)["length"], OsValue(int64_t(big.size())));
    EXPECT_EQ((*streamed)["sum"], OsValue(expectedSum));
    // Every task ended and was forgotten.
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return scheme->activeTaskCount() == 0; }));
}

TEST(BEURLSchemeHandler, AnObfuscatedFontLeftAsItIsDoesNotLoad)
{
    BE_TEST_REQUIRE_DISPLAY();
    // The same fixture with the encryption entry missing: the page gets the
    // obfuscated bytes, which are no font, so the restored load above is real.
    BEWebContentTestBook book;
    BETestAddFixtureChapters(book);
    auto record = book.documents["fonts/book.ttf"].dictionaryValue();
    record.remove("encryptionAlgorithm");
    book.documents.set("fonts/book.ttf", OsValue(record));
    BETestWebView web;
    ASSERT_TRUE(web.make(BEURLSchemeHandler::schemeHandlerForCacheItem(book.item())));
    ASSERT_TRUE(web.load(book.url("chapter1.xhtml")));
    auto page = web.call(R"(
        let status;
        try { const f = await document.fonts.load("16px BookFont"); status = f.length ? f[0].status : 'none'; }
        catch (e) { status = 'error'; }
        return status;)", OsContentWorld::pageWorld());
    ASSERT_TRUE(page) << page.error();
    EXPECT_NE(*page, OsValue("loaded"));
}
