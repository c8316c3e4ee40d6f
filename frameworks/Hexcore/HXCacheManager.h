#pragma once

#include "OsObject.h"
#include "OsValue.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

// The cover cache: keeps covers by identifier and fetches a missing cover
// through the URL registered for that identifier. Registrations carry a
// priority and a quality; a registration of higher quality replaces one of
// lower quality, and one of lower quality never replaces a better one.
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

private:
    HXCacheManager() = default;
    mutable std::mutex m_lock;
    std::map<std::string, Registration> m_registrations;
    std::map<std::string, Image> m_images;
};
