#pragma once

#include "BEBookLayoutMode.h"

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
    // The reader started an in-book search.
    struct Search { };
    std::variant<ChangedBaseTheme, FontChanged, TextSizeChanged, SetAutoNightEnabledState, LayoutChanged, Search> event;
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
