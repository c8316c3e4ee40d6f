#pragma once

#include "OsUserContentController.h"
#include "OsValue.h"
#include "OsWebTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// When a script runs in the document load: 0 at the start, 1 at the end.
enum class BEJavascriptInjectionTime : int64_t { AtDocumentStart = 0, AtDocumentEnd = 1 };

// The script world of the engine's own page scripts and message handlers. It
// shares the page's DOM but not its globals, so a book's scripts can neither
// call the engine's functions nor post to its handlers.
OsContentWorld BEEngineContentWorld();

// A content-script provider: what a web view runs in its top frame and in
// every frame at each injection time (nothing: no script), and under which
// name URL each text is installed.
class BEJavascriptProvider {
public:
    virtual ~BEJavascriptProvider() = default;
    virtual std::optional<std::string> mainFrameOnlyJavascript(BEJavascriptInjectionTime) const { return std::nullopt; }
    virtual std::optional<std::string> mainFrameJavascriptURL(BEJavascriptInjectionTime) const { return std::nullopt; }
    virtual std::optional<std::string> anyFrameJavascript(BEJavascriptInjectionTime) const { return std::nullopt; }
    virtual std::optional<std::string> anyFrameJavascriptURL(BEJavascriptInjectionTime) const { return std::nullopt; }
    // The worlds the scripts are installed in: the engine's world, and the
    // page world only for the objects a book may see.
    virtual std::vector<OsContentWorld> contentWorlds() const { return { BEEngineContentWorld() }; }
};

// "folira-script:<file name>": names an installed script in diagnostics.
std::string BEJavascriptProviderUniqueURLForFilename(std::string const& fileName);

// Installs the providers' scripts in four passes (start any frame, start top
// frame, end any frame, end top frame), each over the whole list in order,
// limited to the book URL patterns. The handlers of the engine's messages
// belong in BEEngineContentWorld() too (a page-world handler would be open to
// the book's scripts), script calls are evaluated there, and receivers check
// each body with BEValidatedContentMessageBody.
void BEInstallJavascriptProviders(OsUserContentController&, std::vector<std::shared_ptr<BEJavascriptProvider>> const&);

// Fills "[[__key__]]" placeholders in one pass over the script: each
// placeholder is replaced by its value (texts as they are, other values as
// compact JSON); values are never searched for placeholders again, and
// placeholders without a value stay. "version" is always filled.
class BESimpleTemplate {
public:
    static std::string javascriptStringFromJavascriptSource(std::string const& source, std::optional<OsDictionary> replacements);
    static std::string const& _appVersionNumber();
};
