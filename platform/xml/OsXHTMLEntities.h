#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// The replacement text (UTF-8) of an XHTML 1.0 named entity such as "nbsp",
// "mdash" or "eacute", or nothing for an unknown name. Names are case
// sensitive. XHTML content documents use these without any DTD being loaded;
// every XML entry point of the platform resolves them from this table.
std::optional<std::string_view> OsXHTMLEntityValue(std::string_view name);

// Number of entities in the table.
size_t OsXHTMLEntityCount();
