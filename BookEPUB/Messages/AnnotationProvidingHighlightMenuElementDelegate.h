#pragma once

#include "AnnotationStyle.h"

#include <functional>
#include <optional>
#include <string>

// The colour chooser's choices in the engine's own types.
class AnnotationProvidingHighlightMenuElementDelegate {
public:
    virtual ~AnnotationProvidingHighlightMenuElementDelegate() = default;
    virtual void createHighlightForSelection(AnnotationStyle) = 0;
    virtual void createHighlightForSelectionWithCurrentTheme(std::function<void(std::optional<std::string>)> completion) = 0;
    virtual void setStyleOfExistingHighlight(std::string const& annotationUUID, AnnotationStyle) = 0;
};
