#pragma once

#include "RDLibraryFetchRequest.h"

#include "OsValue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RDLibrary;

// Posted (object: the library) after the library's books changed: by the
// data sources (session context type 0) or by a saved edit context (its
// type). userInfo: the asset identifiers inserted, updated and deleted.
inline constexpr char const* RDLibraryDidSaveNotification = "RDLibraryDidSaveNotification";
inline constexpr char const* RDLibraryInsertedAssetIDsKey = "RDLibraryInsertedAssetIDsKey";
inline constexpr char const* RDLibraryUpdatedAssetIDsKey = "RDLibraryUpdatedAssetIDsKey";
inline constexpr char const* RDLibraryDeletedAssetIDsKey = "RDLibraryDeletedAssetIDsKey";
inline constexpr char const* RDLibrarySessionContextTypeKey = "RDLibrarySessionContextTypeKey";

// What the library derives from the user's reading and keeps over what the
// data sources say: the new flag, progress and its high-water mark, the
// next-in-series flag, the book file's EPUB identifier and the finished state.
struct RDLibraryAssetDerivedAttributes {
    std::optional<bool> isNew;
    std::optional<double> readingProgress;
    std::optional<double> bookHighWaterMarkProgress;
    std::optional<bool> seriesNextFlag;
    std::optional<std::string> epubID;
    std::optional<bool> isFinished;
    std::optional<OsDate> dateFinished;
    std::optional<std::string> sortAuthor;
    std::optional<bool> isTrackedAsRecent;
    // Metadata read from the book file by its reader, kept where the data
    // source had none.
    std::optional<std::string> author;
    std::optional<std::string> title;
    std::optional<std::string> genre;
    std::optional<std::string> language;
    std::optional<std::string> pageProgressionDirection;
    std::optional<std::string> coverWritingMode;
    std::optional<int64_t> pageCount;
    // Marks a series container as changed without changing a value.
    bool touched { false };

    void applyTo(RDLibraryAsset& asset) const;
    void mergeFrom(RDLibraryAssetDerivedAttributes const& newer);
    bool operator==(RDLibraryAssetDerivedAttributes const&) const = default;
};

// A scratch pad of edits to the library's books: reads see the library
// with this context's unsaved edits; writes are kept only when they change a
// value; RDLibrary::saveManagedObjectContext makes them the library's.
// Confined to the thread that uses it.
class RDLibraryManagedObjectContext {
public:
    explicit RDLibraryManagedObjectContext(std::weak_ptr<RDLibrary> library) : m_library(std::move(library)) { }

    // 2: a user's edit; 4: background maintenance.
    void setSaveContext(int64_t value) { m_saveContext = value; }
    int64_t saveContext() const { return m_saveContext; }
    void setSessionContextType(int64_t value) { m_sessionContextType = value; }
    int64_t sessionContextType() const { return m_sessionContextType; }

    std::vector<RDLibraryAsset> executeFetchRequest(RDLibraryFetchRequest const& request) const;
    int64_t countForFetchRequest(RDLibraryFetchRequest const& request) const;
    std::optional<RDLibraryAsset> existingAssetWithID(std::string const& assetID) const;

    // Each answers whether it changed the book.
    bool setDifferentIsNew(std::string const& assetID, bool isNew);
    bool setDifferentNumber(std::string const& assetID, std::string const& key, double value);
    bool setDifferentSeriesNextFlag(std::string const& assetID, bool flag);
    bool setDifferentEpubID(std::string const& assetID, std::string const& epubID);
    bool setDifferentSortAuthor(std::string const& assetID, std::string const& sortAuthor);
    bool setDifferentIsTrackedAsRecent(std::string const& assetID, bool tracked);
    // Metadata of the book file (a field of RDLibraryAssetDerivedAttributes).
    bool setDifferentMetadata(std::string const& assetID, std::optional<std::string> RDLibraryAssetDerivedAttributes::*field, std::string const& value);
    bool setDifferentPageCount(std::string const& assetID, int64_t pageCount);
    void setFinishedStateUserSetsFinished(std::string const& assetID, OsDate date);
    // Re-assigns the book's series parents so that they count as changed.
    void touchSeriesParentsOfAssetWithID(std::string const& assetID);

    bool hasChanges() const { return !m_changes.empty(); }
    std::map<std::string, RDLibraryAssetDerivedAttributes> const& changes() const { return m_changes; }
    void clearChanges()
    {
        m_changes.clear();
        m_snapshot.reset();
        m_rows.clear();
    }

private:
    std::vector<RDLibraryAsset> assets() const;
    void loadSnapshot() const;
    RDLibraryAssetDerivedAttributes& changeFor(std::string const& assetID) { return m_changes[assetID]; }

    std::weak_ptr<RDLibrary> m_library;
    int64_t m_saveContext { 0 };
    int64_t m_sessionContextType { 0 };
    std::map<std::string, RDLibraryAssetDerivedAttributes> m_changes;
    // The library as this context first read it.
    mutable RDLibraryAssetList m_snapshot;
    mutable std::map<std::string, size_t> m_rows;
};
