#pragma once

#include "OsObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class OsUserActivity;

// A request of the voice assistant that the application handles.
class OsIntent : public OsObject {
public:
    std::string className() const override { return "OsIntent"; }
};

// One item the voice assistant asks to play; the identifier is the one the
// application gave when it suggested the item (empty when the assistant
// found nothing specific).
struct OsMediaItem {
    enum class Type : int64_t { Unknown = 0, Audiobook = 5 };
    std::string identifier;
    std::string title;
    Type type { Type::Unknown };
    bool operator==(OsMediaItem const&) const = default;
};

// "Play this": the media items to play, in order.
class OsPlayMediaIntent : public OsIntent {
public:
    static std::shared_ptr<OsPlayMediaIntent> create(std::vector<OsMediaItem> mediaItems)
    {
        auto intent = std::shared_ptr<OsPlayMediaIntent>(new OsPlayMediaIntent);
        intent->m_mediaItems = std::move(mediaItems);
        return intent;
    }
    std::vector<OsMediaItem> const& mediaItems() const { return m_mediaItems; }
    std::string className() const override { return "OsPlayMediaIntent"; }

private:
    OsPlayMediaIntent() = default;
    std::vector<OsMediaItem> m_mediaItems;
};

// Raw values are the platform's.
enum class OsPlayMediaIntentResponseCode : int64_t {
    Unspecified = 0, Ready = 1, ContinueInApp = 2, InProgress = 3, Success = 4, HandleInApp = 5, Failure = 6,
};

struct OsPlayMediaIntentResponse {
    OsPlayMediaIntentResponseCode code { OsPlayMediaIntentResponseCode::Unspecified };
    std::shared_ptr<OsUserActivity> userActivity;
};
