#pragma once

#include "OsResult.h"
#include "OsValue.h"
#include "OsWebTypes.h"

#include <set>
#include <string>
#include <string_view>

// The engine's page scripts run beside a book's own scripts and read the
// book's markup, so every message they post is checked before native code
// acts on it: it must come from the engine's script world, its body must
// have the form the scripts post (types of every field), an operation
// selector must be one the receiver allows, and markup is sanitised.

inline constexpr char const* BEContentMessageErrorDomain = "BEContentMessageErrorDomain";
enum class BEContentMessageError : int64_t { WrongWorld = 1, UnknownMessage = 2, MalformedBody = 3, SelectorNotAllowed = 4 };

// The body as the receiver may use it (markup sanitised), or the refusal.
OsResult<OsValue> BEValidatedContentMessageBody(OsWebScriptMessage const&, std::set<std::string> const& allowedSelectors = {});

// Markup without scripts, frames, embedded objects, forms, document-level
// elements (base, meta, link), event-handler attributes or script URLs.
// Style stays: styled copies of tables carry their look inline.
std::string BESanitizedContentHTML(std::string_view html);
