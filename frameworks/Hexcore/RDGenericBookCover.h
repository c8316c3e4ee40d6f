#pragma once

#include "OsGeometry.h"
#include "OsImage.h"

#include <cstdint>
#include <optional>
#include <string>

// Covers drawn for books that bring none: the title and author set on one
// of a few cover templates.
enum class RDGenericBookCoverLayout : int64_t { Horizontal = 0, Vertical = 1 };

// Option bits of RDGenericBookCoverCreateImage.
inline constexpr uint32_t RDGenericBookCoverOptionRightToLeft = 0x1;
inline constexpr uint32_t RDGenericBookCoverOptionPreorder = 0x100;
inline constexpr uint32_t RDGenericBookCoverOptionAudiobook = 0x10000;

RDGenericBookCoverLayout RDGenericBookCoverLayoutFromLanguageAndVerticality(std::string const& language, bool vertical);
bool RDGenericBookCoverTemplateNameValid(std::string const& templateName);
// The template an item identifier draws with (the same one every time).
std::string RDGenericBookCoverTemplateNameForItemID(std::string const& itemID);

// pixelSize in pixels; scale only sets the proportions of the type.
std::optional<OsImage> RDGenericBookCoverCreateImageWithTemplate(std::string const& title, std::string const& author, double scale,
    bool rightToLeft, RDGenericBookCoverLayout layout, std::string const& templateName, OsSize pixelSize);
std::optional<OsImage> RDGenericBookCoverCreateImageWithItemIDAndLayout(std::string const& title, std::string const& author, double scale,
    bool rightToLeft, std::string const& itemID, RDGenericBookCoverLayout layout, OsSize pixelSize);
std::optional<OsImage> RDGenericBookCoverCreateImage(std::string const& title, std::string const& author, uint32_t options, OsSize pixelSize);
// Styled covers without a book (style 7: the plain placeholder).
std::optional<OsImage> RDGenericBookCoverCreateImageWithStyle(int64_t style, std::string const& title, std::string const& author, OsSize pixelSize);
