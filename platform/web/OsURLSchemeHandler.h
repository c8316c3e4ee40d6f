#pragma once

#include "OsDispatch.h"
#include "OsObject.h"
#include "OsWebTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

class OsWebView;

// The URL-loading error domain and the codes that scheme handlers answer with.
inline constexpr char const* OsURLErrorDomain = "OsURLErrorDomain";
enum class OsURLError : int64_t {
    Cancelled = -999,
    BadURL = -1000,
    CannotFindHost = -1003,
    ZeroByteResource = -1014,
    FileDoesNotExist = -1100,
    NoPermissionsToReadFile = -1102,
    CannotOpenFile = -3001,
};

// A request as the page made it. Header names keep their spelling; look-ups
// ignore case.
struct OsURLRequest {
    std::string url;
    std::string httpMethod { "GET" };
    std::vector<std::pair<std::string, std::string>> headers;

    std::optional<std::string> valueForHTTPHeaderField(std::string_view name) const;
};

// One satisfiable byte range of a resource of `size` bytes (end inclusive).
struct OsHTTPByteRange {
    int64_t begin { 0 };
    int64_t end { 0 };

    int64_t length() const { return end - begin + 1; }
    // "bytes B-E/SIZE"
    std::string contentRange(int64_t size) const;
    bool operator==(OsHTTPByteRange const&) const = default;

    // Reads a Range header against a resource size. Empty optional: no range
    // asked (or a form we do not serve, such as several ranges, which the
    // whole resource answers). Error (InvalidArgument): the range cannot be
    // satisfied (start beyond the end, end before start, negative numbers,
    // garbage after "bytes="), to be answered with 416.
    static OsResult<std::optional<OsHTTPByteRange>> parse(std::string_view header, int64_t size);
};

// One load of a URL of a custom scheme. The handler answers with a response,
// then data (any number of times), then finish, or with an error; calls may
// come from any thread and are delivered in order on the main queue. Once the
// page no longer wants the load (the view stopped, went away, its web process
// died, or the engine dropped the stream) the task is cancelled: later calls
// do nothing and `isCancelled()` answers true from any thread.
class OsURLSchemeTask : public OsObject {
public:
    ~OsURLSchemeTask() override;

    OsURLRequest const& request() const;
    std::weak_ptr<OsWebView> webView() const;
    bool isCancelled() const;

    // Status and headers ("Content-Type" gives the MIME type; "Content-Length"
    // when known lets the page see the size).
    void didReceiveResponse(int64_t statusCode, std::vector<std::pair<std::string, std::string>> headers);
    void didReceiveData(OsData);
    void didFinish();
    void didFailWithError(OsError const&);

    // The whole answer from bytes in memory, honouring a Range header (206
    // with Content-Range, 416 when unsatisfiable).
    void respondWithData(OsData const& data, std::string const& mimeType);
    // Streams a file in chunks read on `readQueue`, honouring a Range header,
    // reading ahead only while the page consumes, and stopping when cancelled.
    void respondWithFile(std::string const& path, std::string const& mimeType, OsDispatchQueueRef readQueue,
        size_t chunkSize = 256 * 1024);

    // Bytes handed over but not yet read by the engine.
    size_t bufferedByteCount() const;
    // Called on the main queue when the task becomes cancelled.
    void setCancellationHandler(std::function<void()>);
    // Called on the main queue each time the engine has read handed-over
    // bytes, until the task ends, so a handler that streams can read ahead
    // only as far as the page consumes. Not with respondWithFile, which
    // paces itself.
    void setDataConsumedHandler(std::function<void()>);

    struct Impl;
    Impl& impl() { return *m_impl; }
    static std::shared_ptr<OsURLSchemeTask> makeTask(OsURLRequest, std::weak_ptr<OsWebView>, void* engineRequest);

private:
    OsURLSchemeTask();
    std::unique_ptr<Impl> m_impl;
};

class OsURLSchemeHandler {
public:
    virtual ~OsURLSchemeHandler() = default;
    // Called on the main queue for every load of the scheme in the view.
    virtual void startURLSchemeTask(OsWebView&, std::shared_ptr<OsURLSchemeTask>) = 0;
    // Called on the main queue once the task is cancelled (never for a task
    // that finished or failed first).
    virtual void stopURLSchemeTask(OsWebView&, std::shared_ptr<OsURLSchemeTask>) { }
};
