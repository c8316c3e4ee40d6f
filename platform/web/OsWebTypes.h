#pragma once

#include "OsError.h"
#include "OsGeometry.h"
#include "OsImage.h"
#include "OsResult.h"
#include "OsValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Values shared by the web engine's views, content controllers, delegates and
// scheme handlers.

inline constexpr char const* OsWebErrorDomain = "OsWebErrorDomain";

// Codes of OsWebErrorDomain. Callers branch on 4 (the script threw or gave no
// value) and 5 (the result cannot be used as the caller needs it).
enum class OsWebError : int64_t {
    Unknown = 1,
    WebContentProcessTerminated = 2,
    WebViewInvalidated = 3,
    JavaScriptExceptionOccurred = 4,
    JavaScriptResultTypeIsUnsupported = 5,
    ContentRuleListStoreCompileFailed = 6,
    ContentRuleListStoreLookUpFailed = 7,
    ContentRuleListStoreRemoveFailed = 8,
    NavigationFailed = 9,
    NavigationCancelled = 10,
    SnapshotFailed = 11,
    DisplayUnavailable = 12,
    InvalidArgument = 13,
};

// User-info keys of script errors.
inline constexpr char const* OsWebJavaScriptExceptionMessageKey = "OsWebJavaScriptExceptionMessage";
inline constexpr char const* OsWebJavaScriptExceptionLineNumberKey = "OsWebJavaScriptExceptionLineNumber";
inline constexpr char const* OsWebJavaScriptExceptionSourceURLKey = "OsWebJavaScriptExceptionSourceURL";
// Present (true) when the script ran without an exception but produced no value.
inline constexpr char const* OsWebJavaScriptNoValueKey = "OsWebJavaScriptNoValue";
// Present (true) when the script produced null where a value was required.
inline constexpr char const* OsWebJavaScriptNullResultKey = "OsWebJavaScriptNullResult";

OsError OsWebMakeError(OsWebError, std::string const& description);

// What script evaluation hands back. A script whose value is undefined fails
// with code 4 and OsWebJavaScriptNoValueKey; null is a value (OsValue null).
using OsWebEvaluationResult = OsResult<OsValue>;
using OsWebEvaluationCompletion = std::function<void(OsWebEvaluationResult)>;

// Turns a null value into the "null result" failure (code 5), for callers
// that cannot use null.
OsWebEvaluationResult OsWebRequireNonNullResult(OsWebEvaluationResult);

// A finite number from a script value, or code 5: NaN, infinities, non-numbers
// and magnitudes beyond `limit` are refused instead of reaching layout maths.
OsResult<double> OsWebFiniteNumber(OsValue const&, double limit = 1e9);

// A script world. The page world is where the book's own scripts run; named
// worlds share the page's DOM but have their own globals, so a page cannot
// see or forge what the engine's scripts do there.
class OsContentWorld {
public:
    static OsContentWorld pageWorld() { return OsContentWorld({}); }
    static OsContentWorld world(std::string name) { return OsContentWorld(std::move(name)); }
    bool isPageWorld() const { return m_name.empty(); }
    std::string const& name() const { return m_name; }
    bool operator==(OsContentWorld const&) const = default;

private:
    explicit OsContentWorld(std::string name) : m_name(std::move(name)) { }
    std::string m_name;
};

enum class OsUserScriptInjectionTime { AtDocumentStart, AtDocumentEnd };

struct OsUserScript {
    std::string source;
    OsUserScriptInjectionTime injectionTime { OsUserScriptInjectionTime::AtDocumentStart };
    bool forMainFrameOnly { true };
    OsContentWorld world { OsContentWorld::pageWorld() };
    // URL patterns the script runs in ("scheme://host/path" with "*"); empty: every page.
    std::vector<std::string> allowList;
};

enum class OsUserStyleLevel { User, Author };

struct OsUserStyleSheet {
    std::string source;
    bool forMainFrameOnly { true };
    OsUserStyleLevel level { OsUserStyleLevel::User };
    OsContentWorld world { OsContentWorld::pageWorld() };
    std::vector<std::string> allowList;
    bool operator==(OsUserStyleSheet const&) const = default;
};

// A message posted by a page script to a registered handler.
struct OsWebScriptMessage {
    std::string name;
    OsValue body;
    OsContentWorld world { OsContentWorld::pageWorld() };
};

enum class OsWebPaginationMode {
    Unpaginated = 0,
    LeftToRight = 1,
    RightToLeft = 2,
    TopToBottom = 3,
    BottomToTop = 4,
};

enum class OsWebProcessTerminationReason {
    ExceededMemoryLimit = 0,
    ExceededCPULimit = 1,
    RequestedByClient = 2,
    Crash = 3,
};

// A picture of web content (premultiplied ARGB32 pixels at the view's
// device scale).
using OsWebSnapshotCompletion = std::function<void(OsResult<OsImage>)>;
