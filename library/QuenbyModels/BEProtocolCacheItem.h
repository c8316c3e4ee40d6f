#pragma once

#include "OsObject.h"
#include "OsValue.h"

#include <memory>
#include <optional>
#include <string>

// What the book URL scheme needs to serve one book's files: where they live,
// the package identifiers, and per file its media type, size, compression
// and encryption. Filled once (by the book record) and then only read, from
// any thread.
class BEProtocolCacheItem : public OsObject {
public:
    static std::shared_ptr<BEProtocolCacheItem> create();

    std::optional<std::string> const& bookID() const { return m_bookID; }
    void setBookID(std::optional<std::string> value) { m_bookID = std::move(value); }
    // The book's content root, ending in "/".
    std::optional<std::string> const& rootPath() const { return m_rootPath; }
    void setRootPath(std::optional<std::string> value) { m_rootPath = std::move(value); }
    std::optional<std::string> const& bookEpubId() const { return m_bookEpubId; }
    void setBookEpubId(std::optional<std::string> value) { m_bookEpubId = std::move(value); }
    std::optional<std::string> const& bookEpubIdWithUUIDScheme() const { return m_bookEpubIdWithUUIDScheme; }
    void setBookEpubIdWithUUIDScheme(std::optional<std::string> value) { m_bookEpubIdWithUUIDScheme = std::move(value); }
    // From each document's href to its "mime", "fileSize",
    // "compressionAlgorithm", "encryptionAlgorithm" and "href".
    std::optional<OsDictionary> const& documents() const { return m_documents; }
    void setDocuments(std::optional<OsDictionary> value) { m_documents = std::move(value); }

protected:
    BEProtocolCacheItem() = default;

private:
    std::optional<std::string> m_bookID;
    std::optional<std::string> m_rootPath;
    std::optional<std::string> m_bookEpubId;
    std::optional<std::string> m_bookEpubIdWithUUIDScheme;
    std::optional<OsDictionary> m_documents;
};
