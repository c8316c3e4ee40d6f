#include "PLBookInfoCacheItem.h"

#include "BEProtocolCacheItem.h"
#include "OsPropertyList.h"
#include "PLBookInfo.h"
#include "RDDocument.h"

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
    return book.urlForDocument(&document);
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
