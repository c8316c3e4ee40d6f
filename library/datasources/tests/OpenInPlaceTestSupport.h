#pragma once

// Shared by the open-in-place tests: a list source the test fills, and small
// PDF files written on the fly.

#include "RDLibrary.h"
#include "RDLibraryDataSource.h"

#include "OsDigest.h"

#include <filesystem>
#include <fstream>
#include <mutex>

namespace OpenInPlaceTestSupport {

inline constexpr char const* untethered = "com.kestrane.folira.plist.untethered";

// A fetching source standing for a property-list source: it lists the books
// the test gives it.
class ListSource : public RDLibraryDataSource {
public:
    static std::shared_ptr<ListSource> create(std::string identifier, int64_t rank)
    {
        std::shared_ptr<ListSource> source(new ListSource(std::move(identifier)));
        source->setRank(rank);
        return source;
    }
    bool isFetchingSource() const override { return true; }
    bool fetchAssetIDsWithCompletion(RDAssetIDsCompletion completion) override
    {
        std::vector<std::string> ids;
        for (auto const& book : books())
            ids.push_back(book->assetID());
        completion(ids, std::nullopt);
        return true;
    }
    bool fetchAssetsWithIDs(std::vector<std::string> const&, RDAssetsCompletion completion) override
    {
        completion(books(), std::nullopt);
        return true;
    }
    void assetForLibraryAsset(RDLibraryAsset const& libraryAsset, RDAssetCompletion completion) override
    {
        for (auto const& book : books()) {
            if (book->assetID() == libraryAsset.assetID)
                return completion(book, std::nullopt);
        }
        completion(nullptr, std::nullopt);
    }
    void setBooks(std::vector<RDAssetRef> books)
    {
        std::lock_guard lock(m_booksLock);
        m_books = std::move(books);
    }
    std::vector<RDAssetRef> books() const
    {
        std::lock_guard lock(m_booksLock);
        return m_books;
    }

private:
    explicit ListSource(std::string identifier) : RDLibraryDataSource(std::move(identifier)) { }
    mutable std::mutex m_booksLock;
    std::vector<RDAssetRef> m_books;
};

inline std::string writeFile(std::filesystem::path const& path, std::string const& contents)
{
    std::ofstream(path, std::ios::binary) << contents;
    return path.string();
}

inline std::string minimalPDF(std::string const& marker)
{
    return "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n% " + marker + "\ntrailer << /Root 1 0 R >>\n%%EOF\n";
}

inline std::string md5Hex(std::string const& text)
{
    return OsDigestHex(OsDigestAlgorithm::MD5, std::string_view(text));
}

inline RDAssetRef listedBook(std::string const& assetID, std::string const& path, int16_t state, std::string const& source)
{
    auto book = RDAsset::create();
    book->setAssetID(assetID);
    book->setTitle("Listed");
    book->setContentType(3);
    book->setState(state);
    book->setDataSourceIdentifier(source);
    if (!path.empty())
        book->setUrl(OsURL::fileURL(path));
    return book;
}

} // namespace OpenInPlaceTestSupport
