#pragma once

#include "OsColor.h"
#include "OsDispatch.h"
#include "OsGeometry.h"
#include "OsImage.h"
#include "OsObject.h"
#include "OsValue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class HXURLSchemeHandling;

// A cover asked of or handed to the cover cache: which cover (identifier),
// at what pixel size, with its image and what the cache knows of it.
struct BICDescribedImage {
    std::string identifier;
    OsSize size;
    int64_t processingOptions { 0 };
    int64_t requestOptions { 0 };
    int64_t priority { 0 };
    std::optional<OsImage> image;
    // 1: blank.
    int64_t quality { 0 };
    bool isGeneric { false };
    // The cover's file in the cache, once it is stored there.
    std::string filePath;

    static BICDescribedImage describedImageWithIdentifier(std::string identifier, OsSize size, int64_t processingOptions)
    {
        BICDescribedImage image;
        image.identifier = std::move(identifier);
        image.size = size;
        image.processingOptions = processingOptions;
        return image;
    }
};

struct HXCoverMetadata {
    // Height over width of the stored cover.
    std::optional<double> intrinsicAspectRatio;
    bool operator==(HXCoverMetadata const&) const = default;
};

// What a generic cover is drawn from, for a cover nobody can provide.
struct HXGenericCoverInfo {
    std::string title;
    std::string author;
    std::string language;
    bool rightToLeft { false };
    bool vertical { false };
    std::string templateName;
};

// The cover cache: keeps covers by identifier, in memory and on disk (a
// PNG file and a small description per cover under Library/Caches, named by
// a digest of the identifier), and fetches a missing cover through the URL
// registered for that identifier; a book nobody has a cover for gets a
// generic one drawn from its title and author. Covers are handed out scaled
// to fit the size asked. Registrations carry a priority and a quality; a
// registration of higher quality replaces one of lower quality, and one of
// lower quality never replaces a better one.
class HXCacheManager : public OsObject {
public:
    static std::shared_ptr<HXCacheManager> defaultCacheManager();
    static std::shared_ptr<HXCacheManager> create();

    struct Registration {
        std::string url;
        int64_t priority { 0 };
        int64_t quality { 0 };
        std::optional<OsDate> expiresAfter;
        bool operator==(Registration const&) const = default;
    };

    // identifier → URL string
    void addURLs(std::map<std::string, std::string> const& urls, int64_t priority, int64_t quality, std::optional<OsDate> expiresAfter);
    // Removes registrations of these identifiers made with that quality.
    void removeURLs(std::map<std::string, std::string> const& urls, int64_t priority, int64_t quality);
    std::optional<Registration> registrationForIdentifier(std::string const&) const;

    // Covers handed over as pictures (encoded image bytes; they are decoded
    // where they are drawn). A picture of lower quality never replaces a
    // better one under the same identifier.
    void addCGImage(OsData image, std::string const& identifier, int64_t priority, int64_t quality);
    struct Image {
        OsData data;
        int64_t priority { 0 };
        int64_t quality { 0 };
        bool operator==(Image const&) const = default;
    };
    std::optional<Image> imageForIdentifier(std::string const&) const;

    // Set up at launch: who answers registered URLs, and what generic covers
    // are drawn from.
    void setProtocolHandler(std::shared_ptr<HXURLSchemeHandling> handler);
    void setGenericCoverInfoProvider(std::function<std::optional<HXGenericCoverInfo>(std::string const& identifier)> provider);
    // The folder of the stored covers (default: Library/Caches/HXCoverCache).
    std::string cacheFolder() const;
    void setCacheFolder(std::string folder);

    // Fetches the cover of `image` at the request's size: from memory, the
    // disk, the registered URL (the handler's answer is awaited at most
    // timeOut seconds), else a generic cover. The completion runs once, on
    // the cache's queue, with the result or nothing.
    using FetchCompletion = std::function<void(std::optional<BICDescribedImage>)>;
    void fetchCGImageFor(BICDescribedImage const& image, BICDescribedImage const& request, double timeOut, bool waitForNonGeneric,
        FetchCompletion completion);
    // The cover's file (fetched or stored first when needed); the
    // completion runs once on the cache's queue.
    void fetchDescribedImageWithFileURLForImage(BICDescribedImage const& image, FetchCompletion completion);
    std::optional<HXCoverMetadata> metadataForIdentifier(std::string const& identifier) const;
    void fetchMetadataForIdentifier(std::string const& identifier, std::function<void(std::optional<HXCoverMetadata>)> completion);
    // Stores covers (in memory and on disk); a cover of lower quality never
    // replaces a better one.
    void addDescribedImages(std::vector<BICDescribedImage> const& images);
    std::optional<std::string> storedFilePathForIdentifier(std::string const& identifier) const;
    void setImageColor(OsColor color, std::string const& identifier);
    std::optional<OsColor> imageColorForIdentifier(std::string const& identifier) const;
    // Stored covers of these identifiers are dropped and drawn again.
    void incrementVersionForIdentifiers(std::set<std::string> const& identifiers);
    int64_t versionForIdentifier(std::string const& identifier) const;
    // Waits for the cache's queued work (tests).
    void waitUntilIdle();

    static constexpr size_t maximumStoredCoverBytes = 32 * 1024 * 1024;

private:
    HXCacheManager() = default;
    std::string fileBaseForIdentifier(std::string const& identifier) const;
    std::optional<BICDescribedImage> storedImage(std::string const& identifier) const;
    void store(BICDescribedImage const& image);
    std::optional<BICDescribedImage> genericImage(BICDescribedImage const& request) const;
    static BICDescribedImage fitted(BICDescribedImage result, OsSize size);
    OsDispatchQueueRef queue() const;

    mutable std::mutex m_lock;
    std::map<std::string, Registration> m_registrations;
    std::map<std::string, Image> m_images;
    std::shared_ptr<HXURLSchemeHandling> m_protocolHandler;
    std::function<std::optional<HXGenericCoverInfo>(std::string const&)> m_genericCoverInfo;
    std::string m_cacheFolder;
    std::map<std::string, OsColor> m_colors;
    std::map<std::string, int64_t> m_versions;
    mutable OsDispatchQueueRef m_queue;
};
