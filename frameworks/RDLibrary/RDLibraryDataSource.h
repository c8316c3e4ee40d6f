#pragma once

#include "RDAsset.h"
#include "RDAssetAccountIdentifiers.h"
#include "RDLibraryAsset.h"

#include "OsError.h"
#include "OsGeometry.h"
#include "OsObject.h"
#include "OsURL.h"
#include "OsValue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class OsManagedObjectContext;
class RDLibrary;

// Errors of the library's data sources.
inline constexpr char const* kRDLibraryDataSourceDomain = "kRDLibraryDataSourceDomain";
inline constexpr int64_t kRDLibraryDataSourceErrorInvalidAssetError = 1;
inline constexpr int64_t kRDLibraryDataSourceCompoundError = 2;
// No data source took an import, examine or update request.
inline constexpr int64_t kRDLibraryDataSourceErrorUnhandledRequest = 3;
// The source could not be read just now (its list was held by another
// writer); the model keeps what it last had from the source.
inline constexpr int64_t kRDLibraryDataSourceErrorBusy = 4;

OsError RDLibraryDataSourceError(int64_t code, std::string const& description);

// Why an import was refused, in words a person can act on ("unsafe path",
// "too large", "damaged archive", "not an EPUB", "unreadable package"),
// carried in an error's user info under this key.
inline constexpr char const* kRDImportFailureReasonKey = "RDImportFailureReason";
OsError RDImportFailureError(int64_t code, std::string const& description, std::string const& reason);
// The reason an error (or one beneath it) carries, else one read from a zip
// archive's error; empty when none is known.
std::string RDImportFailureReason(OsError const&);

using RDBoolCompletion = std::function<void(bool success, std::optional<OsError> error)>;
using RDAssetCompletion = std::function<void(RDAssetRef asset, std::optional<OsError> error)>;
// The list may hold null markers (fetches by identifier answer one element
// per identifier asked for); no list at all comes with an error.
using RDAssetsCompletion = std::function<void(std::optional<std::vector<RDAssetRef>> assets, std::optional<OsError> error)>;
using RDAssetIDsCompletion = std::function<void(std::optional<std::vector<std::string>> assetIDs, std::optional<OsError> error)>;
using RDErrorCompletion = std::function<void(std::optional<OsError> error)>;
// Encoded image data (or none), and an error.
using RDCoverCompletion = std::function<void(std::optional<OsData> image, std::optional<OsError> error)>;
using RDAccountIdentifiersCompletion =
    std::function<void(std::shared_ptr<RDAssetAccountIdentifiers> identifiers, std::optional<OsError> error)>;

// A source of books for the library model: an identifier, a rank (lower is
// preferred when two sources hold the same book), an enabled flag, and the
// operations the model asks of it.
//
// Two ways to hand books to the model:
//  - simple sources keep their books with setAssets(); the model reads
//    assets() whenever it lists the library;
//  - fetching sources answer fetchAssetIDsWithCompletion and
//    fetchAssetsWithIDs (or fetchAssetsWithCompletion); the model fetches them
//    at every reload of the source and between reloads follows what the
//    source reports (libraryDataSourceAddedAssets and friends).
//
// Optional operations answer false ("not handled") by default, and then
// never call their completion.
class RDLibraryDataSource : public OsObject {
public:
    static std::shared_ptr<RDLibraryDataSource> create(std::string identifier);

    std::string const& identifier() const { return m_identifier; }
    int64_t rank() const { return m_rank; }
    void setRank(int64_t rank) { m_rank = rank; }
    virtual bool isEnabled() const { return true; }
    virtual int64_t coverSourceRank() const { return 0; }

    std::shared_ptr<RDLibrary> library() const;
    // The model sets itself here when it takes the source.
    virtual void setLibrary(std::weak_ptr<RDLibrary> library);

    // The books of a simple source.
    std::vector<RDLibraryAsset> assets() const;
    // The same without a copy: the list stays as it is while it is held
    // (setAssets puts a new one in its place).
    std::shared_ptr<std::vector<RDLibraryAsset> const> assetsSnapshot() const;

    // Re-reads the source. The default counts the reload, asks the model (when
    // there is one) to fetch a fetching source again, and then runs the
    // completion (may be empty): on the main queue after the model's fetch,
    // or at once on the calling thread.
    virtual void reloadWithCompletion(std::function<void()> completion = {});
    virtual bool hasDigestChangedSinceFetch() const { return false; }
    int64_t reloadCount() const { return m_reloadCount; }

    // Required operations, with the answers of a source that has nothing to
    // offer.
    virtual void bookCoverForLibraryAssetProperties(OsDictionary const& properties, OsSize size, RDCoverCompletion completion);
    virtual void deleteAssets(std::vector<RDLibraryAsset> const& assets, bool exhaustive, RDBoolCompletion completion);
    virtual bool canImportURL(OsURL const&, bool openInPlace, OsDictionary const& options);
    // Answers whether the source took the request; when it did not, the
    // completion is never called (the model then completes with an error).
    virtual bool importURL(OsURL const&, bool openInPlace, OsDictionary const& options, RDAssetCompletion completion);
    // The same, and `handedOff` is called once, from any thread, as soon as
    // the import no longer needs to run alone: the book has gone to the
    // writer that records it, or the import ended. The default calls it just
    // before the completion.
    virtual bool importURLHandingOff(OsURL const&, bool openInPlace, OsDictionary const& options, RDAssetCompletion completion,
        std::function<void()> handedOff);
    virtual bool updateURL(OsURL const&, RDAssetCompletion completion);
    virtual bool examineURL(OsURL const&, RDAssetCompletion completion);
    virtual bool resolveLibraryAsset(RDLibraryAsset const&, RDErrorCompletion completion);
    virtual bool prioritizeImport(RDLibraryAsset const&, RDBoolCompletion completion);
    // The default answers the invalid-asset error.
    virtual void assetForLibraryAsset(RDLibraryAsset const&, RDAssetCompletion completion);
    virtual bool canRedownloadAssets() const { return false; }
    virtual bool canMakeAssetsLocal() const { return false; }

    // Optional operations.
    virtual bool resolveLibraryAssetWithOptions(RDLibraryAsset const&, OsDictionary const& options, RDErrorCompletion completion);
    virtual bool updateAssetFromURL(RDAssetRef const&, OsURL const&, RDBoolCompletion completion);
    virtual bool updateAssetCoverArt(RDAssetRef const&, OsData const& coverArt, RDBoolCompletion completion);
    virtual bool updateAssetUserEditedTitle(RDAssetRef const&, std::string const& title, RDBoolCompletion completion);
    virtual bool updateAssetIsEphemeral(RDAssetRef const&, bool isEphemeral, RDBoolCompletion completion);
    virtual bool applyPendingUpdateForAsset(RDAssetRef const&, RDBoolCompletion completion);
    virtual bool assetAccountIdentifiersForAsset(RDAssetRef const&, RDAccountIdentifiersCompletion completion);
    virtual bool fetchAssetsWithCompletion(RDAssetsCompletion completion);
    virtual bool fetchAssetIDsWithCompletion(RDAssetIDsCompletion completion);
    virtual bool fetchAssetsWithIDs(std::vector<std::string> const& assetIDs, RDAssetsCompletion completion);
    virtual bool migrateWithMoc(std::shared_ptr<OsManagedObjectContext> const& context);
    virtual void refreshFamily() { }
    virtual void propagateDataProperties() { }
    // Passed on by the model: the device's managed books changed.
    virtual bool managedBooksDidChange() { return false; }
    // Passed on by the model when the application leaves the foreground.
    virtual bool clearAgingDocumentInbox() { return false; }

    // Whether the model fetches this source (it answers the fetch operations).
    virtual bool isFetchingSource() const { return false; }

    std::string className() const override { return "RDLibraryDataSource"; }

protected:
    explicit RDLibraryDataSource(std::string identifier) : m_identifier(std::move(identifier)) { }
    void setAssets(std::vector<RDLibraryAsset>);

private:
    std::string m_identifier;
    std::atomic<int64_t> m_rank { 0 };
    std::atomic<int64_t> m_reloadCount { 0 };
    mutable std::mutex m_lock;
    std::shared_ptr<std::vector<RDLibraryAsset> const> m_assets { std::make_shared<std::vector<RDLibraryAsset> const>() };
    std::weak_ptr<RDLibrary> m_library;
};

using RDLibraryDataSourceRef = std::shared_ptr<RDLibraryDataSource>;
