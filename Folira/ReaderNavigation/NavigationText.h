#pragma once

#include <string>
#include <string_view>
#include <vector>

// Visible texts of the reader's navigation screens: the main bundle's
// default table, keyed by the English text, so a missing translation shows
// the key itself.
std::string navigationLocalized(std::string const& key);
// The table's text, or the fallback when the table lacks the key.
std::string navigationLocalized(std::string const& key, std::string const& fallback);

// Fills a localized format: "%@", "%d", "%ld", "%lu" (and "%N$@", "%N$d")
// take the next (or the N-th) argument, already a text; "%%" is a percent
// sign. Missing arguments leave nothing in their place.
std::string navigationFormat(std::string_view format, std::vector<std::string> const& arguments);

#include "OsDeclView.h"

// The platform's indeterminate progress indicator, turning while shown.
OsDeclView navigationActivityIndicator();
