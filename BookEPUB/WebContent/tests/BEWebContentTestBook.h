#pragma once

#include "BEFontUnmangler.h"
#include "BEProtocolCacheItem.h"
#include "OsTestSupport.h"
#include "OsValue.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

// A book folder written by the test, with the cache item that describes it
// (manifest records by href), as the book record would make it.
struct BEWebContentTestBook {
    std::string databaseKey { "BOOK-1" };
    std::string epubId { "urn:isbn:9780000000001" };
    std::string uuidId { "urn:uuid:0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0" };
    std::filesystem::path folder { OsTestMakeTemporaryFolder("book") };
    std::filesystem::path root { folder / "OEBPS" };
    OsDictionary documents;

    BEWebContentTestBook() { std::filesystem::create_directories(root); }

    static OsData bytes(std::string const& text) { return OsData(text.begin(), text.end()); }

    // Writes a file under the root and records it in the manifest (size as
    // written unless `recordedSize` says otherwise).
    BEWebContentTestBook& add(std::string const& href, OsData const& content, std::string const& mime,
        std::string const& encryption = {}, std::optional<uint64_t> recordedSize = {}, bool inManifest = true)
    {
        auto path = root / href;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<char const*>(content.data()), std::streamsize(content.size()));
        if (inManifest) {
            OsDictionary record { { "href", OsValue(href) }, { "mime", OsValue(mime) },
                { "fileSize", OsValue(int64_t(recordedSize.value_or(content.size()))) } };
            if (!encryption.empty())
                record.set("encryptionAlgorithm", OsValue(encryption));
            documents.set(href, OsValue(record));
        }
        return *this;
    }
    BEWebContentTestBook& add(std::string const& href, std::string const& content, std::string const& mime)
    {
        return add(href, bytes(content), mime);
    }

    std::shared_ptr<BEProtocolCacheItem> item() const
    {
        auto item = BEProtocolCacheItem::create();
        item->setBookID(databaseKey);
        item->setRootPath(root.string() + "/");
        item->setBookEpubId(epubId);
        item->setBookEpubIdWithUUIDScheme(uuidId);
        item->setDocuments(documents);
        return item;
    }

    std::string url(std::string const& href, std::string const& scheme = "folira") const
    {
        return scheme + "://" + databaseKey + "/" + href;
    }
};

// Bytes that look like nothing in particular, for files and fonts.
inline OsData BETestPattern(size_t size, unsigned seed = 7)
{
    OsData data(size);
    for (size_t i = 0; i < size; ++i)
        data[i] = uint8_t((i * seed + i / 251) % 253);
    return data;
}

// Obfuscates a font as a packaging tool would: XOR of the prefix with the
// key of the scheme, computed here independently of the engine.
OsData BETestObfuscateIDPF(OsData font, std::string const& identifier);
OsData BETestObfuscateAdobe(OsData font, std::string const& uuid);

// The reading fixture: three chapters with anchors, a table, an image, a
// style sheet and an obfuscated embedded font (a real one, so the page can
// only use it when it arrives restored).
void BETestAddFixtureChapters(BEWebContentTestBook&);
std::string BETestChapter(int number);
