#pragma once

#include "OsObject.h"

#include <optional>
#include <string>

inline constexpr char const* BEFontStateChangedNotification = "BEFontStateChangedNotification";
inline constexpr char const* BEFontDownloadProgressChangedNotification = "BEFontDownloadProgressChangedNotification";
inline constexpr char const* BEFontDownloadFailedNotification = "BEFontDownloadFailedNotification";

// One font the reader offers. A font posts the three notifications above on
// the default notification centre with itself as the object.
class BEFont : public OsObject {
public:
    // Never empty for the fonts of the font list.
    virtual std::string displayName() const = 0;
    // The family; the empty text for the book's own font.
    virtual std::string familyName() const = 0;
    // "serif" for the serif system font, another text for the system font,
    // none for the other fonts.
    virtual std::optional<std::string> systemName() const = 0;
    bool isOriginalFont() const { return familyName().empty(); }
    virtual bool isAvailable() const = 0;
    virtual bool isDownloadable() const = 0;
    virtual bool isDownloading() const = 0;
    virtual float downloadProgress() const = 0;
    virtual void download() = 0;
    virtual void cancelDownload() = 0;
};
