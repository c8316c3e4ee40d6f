#pragma once

#include "OsFileAccessIntent.h"
#include "OsFilePresenter.h"
#include "OsObject.h"
#include "OsResult.h"
#include "OsURL.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class OsOperationQueue;

// Reading options (bits).
enum OsFileCoordinatorReadingOptions : uint64_t {
    OsFileCoordinatorReadingWithoutChanges = 1 << 0,
    OsFileCoordinatorReadingResolvesSymbolicLink = 1 << 1,
    OsFileCoordinatorReadingImmediatelyAvailableMetadataOnly = 1 << 2,
    OsFileCoordinatorReadingForUploading = 1 << 3,
};

// Writing options (bits).
enum OsFileCoordinatorWritingOptions : uint64_t {
    OsFileCoordinatorWritingForDeleting = 1 << 0,
    OsFileCoordinatorWritingForMoving = 1 << 1,
    OsFileCoordinatorWritingForMerging = 1 << 2,
    OsFileCoordinatorWritingForReplacing = 1 << 3,
    OsFileCoordinatorWritingContentIndependentMetadataOnly = 1 << 4,
};

// Coordinated access to items of the file system. Readers of an item share
// it; a writer has it alone. A claim on a folder covers everything inside
// it. Claims exclude one another between the threads of this process and,
// through lock files in the device folder (flock: shared for readers,
// exclusive for writers), between processes. A thread that already holds a
// claim may take further ones inside its accessor without waiting for
// itself.
//
// Registered file presenters hear of what coordinated writers do: a
// deleting writer first asks the presenters of the item (and of items
// inside it) to accommodate the deletion and waits for their answers; a
// mover's itemAtURLDidMoveToURL tells them of the new URL; the end of any
// other write tells them the item changed. A coordinator made for a
// presenter never tells that presenter of its own work.
//
// The accessor runs on the calling thread (for intents, on the given
// operation queue) while the claims are held; the URL it gets is the item's
// current one (a move made while the claim waited is followed). Waits never
// time out; cancel() ends those still waiting with an error.
class OsFileCoordinator : public OsObject {
public:
    static std::shared_ptr<OsFileCoordinator> create(std::shared_ptr<OsFilePresenter> filePresenter = nullptr);
    ~OsFileCoordinator() override;

    static void addFilePresenter(std::shared_ptr<OsFilePresenter> const&);
    static void removeFilePresenter(OsFilePresenter const*);
    static std::vector<std::shared_ptr<OsFilePresenter>> filePresenters();

    OsStatus coordinateReadingItemAtURL(OsURL const& url, uint64_t options, std::function<void(OsURL const&)> const& byAccessor);
    OsStatus coordinateWritingItemAtURL(OsURL const& url, uint64_t options, std::function<void(OsURL const&)> const& byAccessor);
    // Both claims at once (no deadlock with another thread claiming them in
    // the other order).
    OsStatus coordinateReadingItemAtURL(OsURL const& readingURL, uint64_t readingOptions, OsURL const& writingURL,
        uint64_t writingOptions, std::function<void(OsURL const&, OsURL const&)> const& byAccessor);
    OsStatus coordinateWritingItemAtURL(OsURL const& url1, uint64_t options1, OsURL const& url2, uint64_t options2,
        std::function<void(OsURL const&, OsURL const&)> const& byAccessor);

    // Takes every intent's claim, then runs the accessor on the queue; the
    // claims end when it returns. On failure the accessor gets the error
    // (on the queue) and no claim is held.
    void coordinateAccessWithIntents(std::vector<std::shared_ptr<OsFileAccessIntent>> intents,
        std::shared_ptr<OsOperationQueue> queue, std::function<void(std::optional<OsError>)> byAccessor);

    // From a writer's accessor: the item at oldURL is now at newURL.
    // Presenters of it (or of items inside it) are told, and claims still
    // waiting on it follow it.
    void itemAtURLDidMoveToURL(OsURL const& oldURL, OsURL const& newURL);

    // Ends this coordinator's waiting claims with a Cancelled error.
    void cancel();

    std::shared_ptr<OsFilePresenter> filePresenter() const { return m_filePresenter.lock(); }

    struct Claim {
        OsURL url;
        bool writing;
        uint64_t options;
        std::shared_ptr<OsFileAccessIntent> intent;
    };

private:
    OsFileCoordinator() = default;
    OsStatus perform(std::vector<Claim> claims, std::function<void(std::vector<OsURL> const&)> const& accessor);

    std::weak_ptr<OsFilePresenter> m_filePresenter;
    OsFilePresenter const* m_filePresenterIdentity { nullptr };
};
