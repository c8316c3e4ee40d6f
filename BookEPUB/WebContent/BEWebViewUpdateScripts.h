#pragma once

#include <string>
#include <utility>
#include <vector>

struct WebViewConfiguration;

// The calls that bring the scripts already in a page up to a configuration,
// by name: "_contentUpdate", "_cfiUpdate", "_cleanupUpdate" and, after a
// load, "performAfterLoad".
std::vector<std::pair<std::string, std::string>> BEWebViewUpdateScripts(WebViewConfiguration const&, bool afterLoad);
