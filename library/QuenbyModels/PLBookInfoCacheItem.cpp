#include "PLBookInfoCacheItem.h"

#include "BEProtocolCacheItem.h"
#include "OsPropertyList.h"
#include "PLBookInfo.h"
#include "RDDocument.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <mutex>

namespace PLBookInfoCacheItemDetail {

// Items kept per record object, for as long as the object lives.
struct KeptItems {
    std::mutex lock;
    std::map<std::weak_ptr<OsObject>, std::shared_ptr<BEProtocolCacheItem>, std::owner_less<>> items;
};

KeptItems& keptItems()
{
    static auto* kept = new KeptItems();
    return *kept;
}

std::shared_ptr<BEProtocolCacheItem> buildItem(PLBookInfo& book)
{
    auto item = BEProtocolCacheItem::create();
    item->setBookID(book.assetID());
    // The content root joins the bundle path; without one there is no root,
    // rather than the file-system root that an empty path would give.
    if (book.bookBundlePath() && !book.bookBundlePath()->empty())
        item->setRootPath(book.basePlusContentPath());
    item->setBookEpubId(book.optionalStringForKey("bookEpubId"));
    item->setBookEpubIdWithUUIDScheme(book.optionalStringForKey("bookEpubIdWithUUIDScheme"));
    auto documents = book.allDocuments();
    if (!documents.empty()) {
        OsDictionary byHref;
        for (auto const& document : documents) {
            OsDictionary entry;
            for (auto key : { "mime", "fileSize", "compressionAlgorithm", "encryptionAlgorithm", "href" }) {
                auto value = document->valueForKey(key);
                if (!value.isNull())
                    entry.set(key, std::move(value));
            }
            byHref.set(document->href(), std::move(entry));
        }
        item->setDocuments(std::move(byHref));
    }
    return item;
}

bool isPathCharacter(unsigned char c)
{
    return std::isalnum(c) || std::string_view("-._~!$&'()*+,;=:@/").find(char(c)) != std::string_view::npos;
}

// Escapes what a URL path cannot hold, leaving escapes already present.
std::string escapedHref(std::string_view href)
{
    std::string out;
    for (size_t i = 0; i < href.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(href[i]);
        bool isEscape = c == '%' && i + 2 < href.size() && std::isxdigit(static_cast<unsigned char>(href[i + 1])) && std::isxdigit(static_cast<unsigned char>(href[i + 2]));
        if (isPathCharacter(c) || isEscape || c == '#') {
            out += char(c);
        } else {
            static constexpr char digits[] = "0123456789ABCDEF";
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0xF];
        }
    }
    return out;
}

} // namespace PLBookInfoCacheItemDetail

std::shared_ptr<BEProtocolCacheItem> PLBookInfoCacheItem(PLBookInfo& book)
{
    using namespace PLBookInfoCacheItemDetail;
    std::weak_ptr<OsObject> owner = book.weak_from_this();
    if (owner.expired())
        return buildItem(book);
    auto& kept = keptItems();
    {
        std::lock_guard guard(kept.lock);
        auto found = kept.items.find(owner);
        if (found != kept.items.end())
            return found->second;
    }
    // Built outside the lock: building reads the store, and records of other
    // contexts must not wait for it.
    auto item = buildItem(book);
    std::lock_guard guard(kept.lock);
    std::erase_if(kept.items, [](auto const& entry) { return entry.first.expired(); });
    return kept.items.emplace(owner, item).first->second;
}

std::optional<OsURL> PLBookInfoURLForDocument(PLBookInfo& book, RDDocument const& document)
{
    auto href = document.href();
    if (href.empty())
        return std::nullopt;
    auto base = OsURL::parse(book.baseURLString() + "/");
    if (!base)
        return std::nullopt;
    return OsURL::parse(PLBookInfoCacheItemDetail::escapedHref(href), *base);
}

int64_t PLBookInfoRDPageProgressionDirection(PLBookInfo const& book)
{
    return book.stringForKey("pageProgressionDirection") == "rtl" ? 1 : 0;
}

// The store's metadata file may ask for the web view's speed optimisations to
// be off; a book whose metadata cannot be read is treated as asking for it.
bool PLBookInfoShouldDisableOptimizeSpeed(PLBookInfo const& book)
{
    auto bundle = book.bookBundlePath();
    if (!bundle || bundle->empty())
        return true;
    auto metadata = OsPropertyListReadFile((std::filesystem::path(*bundle) / "tunoraMetadata.plist").string());
    if (!metadata)
        return true;
    auto dictionary = metadata->ifDictionary();
    if (!dictionary)
        return true;
    auto value = dictionary->find("shouldDisableOptimizeSpeed");
    return value && value->isNumber() && value->boolValue();
}
