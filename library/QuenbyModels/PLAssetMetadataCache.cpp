#include "PLAssetMetadataCache.h"

#include "PLBookInfo.h"
#include "PLEpubInfoSource.h"

OsDictionary PLAssetMetadataCache::coverWritingModeLanguageAndPageProgressionDirectionFromAssetID(std::string const& assetID,
    std::shared_ptr<PLEpubInfoSource> source)
{
    if (!source)
        source = PLEpubInfoSource::sharedInstance();
    OsDictionary result;
    source->readableBookInfoForDatabaseKeySync(assetID, [&](PLBookInfo& book) {
        for (auto [key, field] : { std::pair { "coverWritingMode", "coverWritingModeString" }, std::pair { "language", "bookLanguage" },
                 std::pair { "pageProgressionDirection", "pageProgressionDirection" } }) {
            if (auto value = book.optionalStringForKey(field))
                result.set(key, *value);
        }
    });
    return result;
}

void PLAssetMetadataCache::saveTitle(std::string const& title, std::string const& author, std::string const& genre, std::string const& language,
    std::string const& pageProgressionDirection, std::string const& assetID, std::shared_ptr<PLEpubInfoSource> source)
{
    if (!source)
        source = PLEpubInfoSource::sharedInstance();
    source->writableBookInfoForDatabaseKeySync(assetID, [&](PLBookInfo& book) {
        auto differs = [&](std::string const& value, char const* field) { return !value.empty() && book.optionalStringForKey(field) != value; };
        if (differs(title, "bookTitle")) {
            book.setBookTitle(title);
            book.setCleanedStringIfString("sortTitle", OsValue(title));
        }
        if (differs(author, "bookAuthor")) {
            book.setBookAuthor(author);
            book.setCleanedStringIfString("sortAuthor", OsValue(author));
        }
        if (differs(genre, "genre"))
            book.setGenre(genre);
        if (differs(pageProgressionDirection, "pageProgressionDirection"))
            book.setValueForKey("pageProgressionDirection", pageProgressionDirection);
        if (differs(language, "bookLanguage"))
            book.setValueForKey("bookLanguage", language);
    });
}
