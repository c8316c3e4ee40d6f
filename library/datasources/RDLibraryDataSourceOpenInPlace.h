#pragma once

#include "RDAssetMetadataProvider.h"
#include "RDLibraryDataSource.h"
#include "RDOpenInPlaceAsset.h"

#include "OsDispatch.h"

#include <memory>
#include <mutex>

struct OsNotification;
class RDAssetCoverImageHelping;

inline constexpr char const* RDLibraryDataSourceOpenInPlaceIdentifier = "com.kestrane.folira.RDLibraryDataSourceOpenInPlace";

// The PDF document the user opened where it lies, without a copy: at most one
// book, given a library identity while it is open. It is forgotten when it is
// deleted, when another document is opened in place, or when the same book
// is copied into the library (the untethered list then owns it).
//
// While it holds a book it keeps security-scoped access to that book's file
// (readers open it later, from elsewhere); the access ends when the book is
// forgotten or the source goes away, so every start has its stop.
class RDLibraryDataSourceOpenInPlace : public RDLibraryDataSource, public RDAssetMetadataProvider {
public:
    static std::shared_ptr<RDLibraryDataSourceOpenInPlace> create();
    ~RDLibraryDataSourceOpenInPlace() override;

    bool isEnabled() const override { return true; }
    int64_t coverSourceRank() const override { return 4; }
    bool isFetchingSource() const override { return true; }
    void setLibrary(std::weak_ptr<RDLibrary> library) override;

    // The held book, or null.
    std::shared_ptr<RDOpenInPlaceAsset> openInPlaceAsset() const;
    // Renders covers of files that a reader plug-in opens; without one (or
    // without a plug-in for the file) the file itself is read as an image.
    void setCoverImageHelper(std::shared_ptr<RDAssetCoverImageHelping> helper);

    bool canImportURL(OsURL const&, bool openInPlace, OsDictionary const& options) override;
    bool importURL(OsURL const&, bool openInPlace, OsDictionary const& options, RDAssetCompletion completion) override;
    bool fetchAssetIDsWithCompletion(RDAssetIDsCompletion completion) override;
    bool fetchAssetsWithIDs(std::vector<std::string> const& assetIDs, RDAssetsCompletion completion) override;
    void assetForLibraryAsset(RDLibraryAsset const&, RDAssetCompletion completion) override;
    void bookCoverForLibraryAssetProperties(OsDictionary const& properties, OsSize size, RDCoverCompletion completion) override;
    void deleteAssets(std::vector<RDLibraryAsset> const& assets, bool exhaustive, RDBoolCompletion completion) override;

    // RDAssetMetadataProvider
    OsDictionary coverWritingModeLanguageAndPageProgressionDirectionFromAssetID(std::string const& assetID) override;
    std::optional<OsDictionary> plistEntryAsDictionaryFromAssetID(std::string const& assetID, std::string const& path,
        bool needsCoordination) override;

    // Ownership changes of the library: the held book taken over by the
    // untethered list (as a present book) is forgotten.
    void ownershipDidChange(OsNotification const&);

    std::string className() const override { return "RDLibraryDataSourceOpenInPlace"; }

private:
    RDLibraryDataSourceOpenInPlace();
    void registerForOwnershipChanges();
    void registerAsset(std::string const& assetID, OsURL const& url, RDAssetCompletion const& completion);
    // Replaces the held book (null forgets it), ending the access to the
    // file of the one it replaces, which it answers.
    std::shared_ptr<RDOpenInPlaceAsset> setHeldAsset(std::shared_ptr<RDOpenInPlaceAsset> asset, bool accessStarted);

    OsDispatchQueueRef m_workQueue;
    mutable std::mutex m_lock;
    std::weak_ptr<OsObject> m_observedLibrary;
    std::shared_ptr<RDOpenInPlaceAsset> m_openInPlaceAsset;
    bool m_heldAccessStarted { false };
    std::shared_ptr<RDAssetCoverImageHelping> m_coverImageHelper;
};
