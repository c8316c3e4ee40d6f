#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// What the highlight colour chooser reports, in style numbers 1 to 6.
class BEHighlightMenuElementDelegate {
public:
    virtual ~BEHighlightMenuElementDelegate() = default;
    virtual void createHighlightForSelectionWithStyle(int32_t style) = 0;
    virtual void createHighlightForSelectionWithCurrentThemeWithCompletion(std::function<void(std::optional<std::string>)> completion) = 0;
    virtual void setStyleOfExistingHighlight(std::string const& annotationUUID, int32_t style) = 0;
};
