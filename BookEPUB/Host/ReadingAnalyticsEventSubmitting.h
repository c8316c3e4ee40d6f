#pragma once

#include "BEBookLayoutMode.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

struct BookThemeEntity;

// The reading events the engine reports.
struct ReadingAnalyticsEvent {
    struct ChangedBaseTheme { std::shared_ptr<BookThemeEntity const> theme; };
    struct FontChanged { std::string fontFamily; };
    struct TextSizeChanged { double size; };
    struct SetAutoNightEnabledState { bool enabled; };
    struct LayoutChanged { BEBookLayoutMode layout; };
    struct SetOrientationLockEnabled { bool enabled; };
    struct ScrubEvent { int64_t start; int64_t end; int64_t total; };
    struct OrientationChanged { };
    struct Search { };
    std::variant<ChangedBaseTheme, FontChanged, TextSizeChanged, SetAutoNightEnabledState, LayoutChanged, SetOrientationLockEnabled, ScrubEvent,
        OrientationChanged, Search>
        event;
};

// The name space of the engine's analytics events.
struct AnalyticsEvent {
    using Reading = ReadingAnalyticsEvent;
};

// Reading analytics of one open book.
class ReadingAnalyticsEventSubmitting {
public:
    virtual ~ReadingAnalyticsEventSubmitting() = default;
    virtual void submit(ReadingAnalyticsEvent const&) = 0;
    // Starting values of the open book, recorded without a report.
    virtual void setInitial(std::optional<std::string> scrollViewState, BookThemeEntity const* theme,
        std::optional<std::string> fontFamily, std::optional<double> fontSize) = 0;
};
