#pragma once

#include <string>
#include <vector>

// The readers' on-disk caches of one book: rendered pages of picture books
// and PDF documents, page snapshots, and the stored text indexes. Each keeps
// one folder per book under Library/Caches/<cache name>/<identifier>.
namespace PLReaderCacheFolders {
// The book's folder of a cache (not created); empty for an identifier that
// is not a plain file name, so that no identifier reaches outside the cache.
std::string folderForIdentifier(char const* cacheName, std::string const& identifier);
// Removes the book's folder of the cache; a missing folder is no error.
void purge(char const* cacheName, std::string const& identifier);
}

class PLPictureBookRenderingCache {
public:
    static constexpr char const* cacheName = "PLPictureBookRenderingCache";
    static std::string cacheFolderForIdentifier(std::string const& id) { return PLReaderCacheFolders::folderForIdentifier(cacheName, id); }
    static void purgeCacheForIdentifier(std::string const& id) { PLReaderCacheFolders::purge(cacheName, id); }
};

class PLPdfRenderingCache {
public:
    static constexpr char const* cacheName = "PLPdfRenderingCache";
    static std::string cacheFolderForIdentifier(std::string const& id) { return PLReaderCacheFolders::folderForIdentifier(cacheName, id); }
    static void purgeCacheForIdentifier(std::string const& id) { PLReaderCacheFolders::purge(cacheName, id); }
};

class BEPageSnapshotCache {
public:
    static constexpr char const* cacheName = "BEPageSnapshotCache";
    static std::string cacheFolderForIdentifier(std::string const& id) { return PLReaderCacheFolders::folderForIdentifier(cacheName, id); }
    static void purgeCacheForIdentifier(std::string const& id) { PLReaderCacheFolders::purge(cacheName, id); }
};

class RDTextIndex {
public:
    static constexpr char const* cacheName = "RDTextIndex";
    static std::string indexFolderForName(std::string const& name) { return PLReaderCacheFolders::folderForIdentifier(cacheName, name); }
    static void invalidateBookIndicesWithNames(std::vector<std::string> const& names)
    {
        for (auto const& name : names)
            PLReaderCacheFolders::purge(cacheName, name);
    }
};
