#pragma once

#include "RDLibraryAsset.h"

#include "OsObject.h"
#include "OsValue.h"

#include <functional>
#include <memory>
#include <string>

class OsManagedObjectContext;
class PLAnnotationProvider;

// The short progress text of one book: "Sample", "New", "Just started",
// "42% read", the time left of an audiobook, "Finished", or nothing.
class RDBookProgressController : public OsObject {
public:
    using Completion = std::function<void(std::string)>;

    // Makes the shared controller the first time; later calls do nothing.
    static void preWarmWithAnnotationProvider(std::shared_ptr<PLAnnotationProvider> const& provider);
    static std::shared_ptr<RDBookProgressController> sharedController();
    static std::shared_ptr<RDBookProgressController> create(std::shared_ptr<PLAnnotationProvider> const& provider);

    // Before the shared controller exists these answer the empty text.
    static void progressStringForLibraryAsset(RDLibraryAsset const& asset, Completion completion);
    static void progressStringForLibraryAsset(RDLibraryAsset const& asset, std::shared_ptr<OsManagedObjectContext> const& annotationMOC, Completion completion);

    // Book texts complete on the calling thread; audiobook texts later, on
    // the media-library cache's queue.
    void _progressStringForLibraryAsset(RDLibraryAsset const& asset, std::shared_ptr<OsManagedObjectContext> const& annotationMOC, Completion completion);
    double _progressForAssetID(std::string const& assetID, std::shared_ptr<OsManagedObjectContext> const& moc) const;

    // The progress stored in a global annotation: the reading progress, else
    // its high-water mark, as a decimal string or a number; clamped to 0…1.
    // Neither usable gives the largest finite double (no text).
    static double progressFromAnnotationValues(OsValue const& readingProgress, OsValue const& highWaterMark);
    // The text of a book (not a sample, not an audiobook).
    static std::string bookProgressText(bool isNew, double progress);
    // The text of an audiobook with its media-library times (seconds).
    static std::string audiobookProgressText(bool isNew, double remaining, double duration, double playbackRate);
    // The playback rate the now-playing screen stored, 1 when none.
    static double storedPlaybackRate();

    std::shared_ptr<PLAnnotationProvider> annotationProvider() const { return m_annotationProvider.lock(); }
    void setAnnotationProvider(std::weak_ptr<PLAnnotationProvider> provider) { m_annotationProvider = std::move(provider); }

    std::string className() const override { return "RDBookProgressController"; }

private:
    RDBookProgressController() = default;
    std::weak_ptr<PLAnnotationProvider> m_annotationProvider;
};
