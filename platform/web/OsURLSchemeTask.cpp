#include "OsURLSchemeHandler.h"

#include "OsLog.h"
#include "OsWebEnginePrivate.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---------------------------------------------------------------------------
// A stream the engine reads while we feed it: reads wait (asynchronously) for
// data, and the stream's release before the end tells us the page stopped.

namespace OsWebFeedDetail {

struct OsWebFeedState {
    std::deque<uint8_t> buffer;
    bool finished { false };
    GError* error { nullptr };
    GTask* pendingRead { nullptr };
    void* pendingBuffer { nullptr };
    gsize pendingCount { 0 };
    std::function<void()> onConsumed;
    std::function<void()> onReleased;
    GCancellable* pendingCancellable { nullptr };
    gulong cancelHandler { 0 };

    void dropCancellable()
    {
        if (pendingCancellable) {
            // Disconnecting from inside the cancelled emission would deadlock; that
            // path reaches here from an idle callback, never from the emission.
            g_cancellable_disconnect(pendingCancellable, cancelHandler);
            g_object_unref(pendingCancellable);
            pendingCancellable = nullptr;
            cancelHandler = 0;
        }
    }

    void cancelRead()
    {
        if (!pendingRead || !pendingCancellable || !g_cancellable_is_cancelled(pendingCancellable))
            return;
        GTask* task = pendingRead;
        pendingRead = nullptr;
        dropCancellable();
        g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_CANCELLED, "the load was cancelled");
        g_object_unref(task);
    }

    ~OsWebFeedState()
    {
        if (error)
            g_error_free(error);
    }

    gssize take(void* out, gsize count)
    {
        gsize n = std::min(count, gsize(buffer.size()));
        std::copy_n(buffer.begin(), n, static_cast<uint8_t*>(out));
        buffer.erase(buffer.begin(), buffer.begin() + n);
        return gssize(n);
    }

    // Answers a waiting read if there is something to answer with.
    void serviceRead()
    {
        if (!pendingRead)
            return;
        if (buffer.empty() && !error && !finished)
            return;
        GTask* task = pendingRead;
        dropCancellable();
        if (!buffer.empty()) {
            gssize n = take(pendingBuffer, pendingCount);
            pendingRead = nullptr;
            g_task_return_int(task, n);
        } else if (error) {
            pendingRead = nullptr;
            g_task_return_error(task, g_error_copy(error));
        } else if (finished) {
            pendingRead = nullptr;
            g_task_return_int(task, 0);
        }
        g_object_unref(task);
        if (onConsumed)
            onConsumed();
    }
};

} // namespace OsWebFeedDetail
using namespace OsWebFeedDetail;

struct OsWebFeedStream {
    GInputStream parent;
    std::shared_ptr<OsWebFeedState>* state;
};
struct OsWebFeedStreamClass {
    GInputStreamClass parentClass;
};

G_DEFINE_TYPE(OsWebFeedStream, os_web_feed_stream, G_TYPE_INPUT_STREAM)

static void osWebFeedStreamFinalize(GObject* object)
{
    auto* self = reinterpret_cast<OsWebFeedStream*>(object);
    if (self->state) {
        auto state = *self->state;
        delete self->state;
        self->state = nullptr;
        state->dropCancellable();
        if (state->pendingRead) {
            g_object_unref(state->pendingRead);
            state->pendingRead = nullptr;
        }
        if (auto released = std::move(state->onReleased))
            released();
    }
    G_OBJECT_CLASS(os_web_feed_stream_parent_class)->finalize(object);
}

static gssize osWebFeedStreamRead(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError** error)
{
    auto& state = **reinterpret_cast<OsWebFeedStream*>(stream)->state;
    if (!state.buffer.empty()) {
        gssize n = state.take(buffer, count);
        if (state.onConsumed)
            state.onConsumed();
        return n;
    }
    if (state.error) {
        g_propagate_error(error, g_error_copy(state.error));
        return -1;
    }
    if (state.finished)
        return 0;
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK, "no data yet");
    return -1;
}

static void osWebFeedStreamReadAsync(GInputStream* stream, void* buffer, gsize count, int, GCancellable* cancellable,
    GAsyncReadyCallback callback, gpointer userData)
{
    auto& state = **reinterpret_cast<OsWebFeedStream*>(stream)->state;
    GTask* task = g_task_new(stream, cancellable, callback, userData);
    if (state.pendingRead) {
        g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_PENDING, "a read is already pending");
        g_object_unref(task);
        return;
    }
    state.pendingRead = task;
    state.pendingBuffer = buffer;
    state.pendingCount = count;
    if (cancellable) {
        // The engine cancels a read when it abandons a load; the pending read
        // keeps the stream alive, so it must be answered for the stream to go.
        auto* weak = g_new0(GWeakRef, 1);
        g_weak_ref_init(weak, stream);
        state.pendingCancellable = G_CANCELLABLE(g_object_ref(cancellable));
        state.cancelHandler = g_cancellable_connect(cancellable, G_CALLBACK(+[](GCancellable*, gpointer data) {
            gpointer strong = g_weak_ref_get(static_cast<GWeakRef*>(data));
            if (!strong)
                return;
            g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer object) -> gboolean {
                auto* self = static_cast<OsWebFeedStream*>(object);
                if (self->state)
                    (*self->state)->cancelRead();
                g_object_unref(object);
                return G_SOURCE_REMOVE;
            }, strong, nullptr);
        }), weak, [](gpointer data) {
            g_weak_ref_clear(static_cast<GWeakRef*>(data));
            g_free(data);
        });
    }
    state.serviceRead();
}

static gssize osWebFeedStreamReadFinish(GInputStream*, GAsyncResult* result, GError** error)
{
    return g_task_propagate_int(G_TASK(result), error);
}

static gboolean osWebFeedStreamClose(GInputStream*, GCancellable*, GError**)
{
    return TRUE;
}

static void os_web_feed_stream_class_init(OsWebFeedStreamClass* klass)
{
    G_OBJECT_CLASS(klass)->finalize = osWebFeedStreamFinalize;
    auto* input = G_INPUT_STREAM_CLASS(klass);
    input->read_fn = osWebFeedStreamRead;
    input->read_async = osWebFeedStreamReadAsync;
    input->read_finish = osWebFeedStreamReadFinish;
    input->close_fn = osWebFeedStreamClose;
}

static void os_web_feed_stream_init(OsWebFeedStream* self)
{
    self->state = new std::shared_ptr<OsWebFeedState>(std::make_shared<OsWebFeedState>());
}

// ---------------------------------------------------------------------------

namespace {

OsLog const& osSchemeTaskLog()
{
    static OsLog log("com.folira.platform", "URLSchemeTask");
    return log;
}

bool osSchemeHeaderIs(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && g_ascii_strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::optional<int64_t> osSchemeParseNumber(std::string_view text)
{
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

std::string_view osSchemeTrim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::optional<std::string> OsURLRequest::valueForHTTPHeaderField(std::string_view name) const
{
    for (auto const& [key, value] : headers) {
        if (osSchemeHeaderIs(key, name))
            return value;
    }
    return std::nullopt;
}

std::string OsHTTPByteRange::contentRange(int64_t size) const
{
    return "bytes " + std::to_string(begin) + "-" + std::to_string(end) + "/" + std::to_string(size);
}

OsResult<std::optional<OsHTTPByteRange>> OsHTTPByteRange::parse(std::string_view header, int64_t size)
{
    auto unsatisfiable = [&] {
        return OsError(OsPlatformError::InvalidArgument, "unsatisfiable range: " + std::string(header));
    };
    std::string_view text = osSchemeTrim(header);
    if (text.size() < 6 || g_ascii_strncasecmp(text.data(), "bytes=", 6) != 0)
        return std::optional<OsHTTPByteRange>(); // another unit: serve the whole resource
    text = osSchemeTrim(text.substr(6));
    if (text.find(',') != std::string_view::npos)
        return std::optional<OsHTTPByteRange>(); // several ranges: the whole resource answers
    auto dash = text.find('-');
    if (dash == std::string_view::npos)
        return unsatisfiable();
    std::string_view first = osSchemeTrim(text.substr(0, dash));
    std::string_view last = osSchemeTrim(text.substr(dash + 1));
    if (first.empty()) {
        // A suffix: the last N bytes.
        auto count = osSchemeParseNumber(last);
        if (!count || *count == 0 || size == 0)
            return unsatisfiable();
        int64_t n = std::min(*count, size);
        return std::optional<OsHTTPByteRange>(OsHTTPByteRange { size - n, size - 1 });
    }
    auto begin = osSchemeParseNumber(first);
    if (!begin || *begin >= size)
        return unsatisfiable();
    int64_t end = size - 1;
    if (!last.empty()) {
        auto parsed = osSchemeParseNumber(last);
        if (!parsed || *parsed < *begin)
            return unsatisfiable();
        end = std::min(*parsed, size - 1);
    }
    return std::optional<OsHTTPByteRange>(OsHTTPByteRange { *begin, end });
}

struct OsURLSchemeTask::Impl {
    OsURLRequest request;
    std::weak_ptr<OsWebView> view;
    WebKitURISchemeRequest* engineRequest { nullptr };
    OsWebFeedStream* stream { nullptr }; // not owned: the engine holds it once responded
    std::shared_ptr<OsWebFeedState> feed;
    std::atomic<bool> cancelled { false };
    std::atomic<size_t> buffered { 0 };
    bool responded { false };
    bool done { false };
    std::function<void()> cancellationHandler;
    std::function<void()> internalCancellationHandler;
    std::function<void()> consumedHook;
};

OsURLSchemeTask::OsURLSchemeTask() : OsObject(), m_impl(std::make_unique<Impl>()) { }

OsURLSchemeTask::~OsURLSchemeTask()
{
    if (m_impl->engineRequest) {
        // Dropped without an answer: the page must not wait for ever.
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "the scheme handler gave no answer");
        webkit_uri_scheme_request_finish_error(m_impl->engineRequest, error);
        g_error_free(error);
        g_object_unref(m_impl->engineRequest);
    }
    if (m_impl->feed) {
        m_impl->feed->onConsumed = nullptr;
        m_impl->feed->onReleased = nullptr;
    }
}

std::shared_ptr<OsURLSchemeTask> OsURLSchemeTask::makeTask(OsURLRequest request, std::weak_ptr<OsWebView> view,
    void* engineRequest)
{
    auto task = std::shared_ptr<OsURLSchemeTask>(new OsURLSchemeTask);
    task->m_impl->request = std::move(request);
    task->m_impl->view = std::move(view);
    task->m_impl->engineRequest = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(engineRequest));
    return task;
}

OsURLRequest const& OsURLSchemeTask::request() const { return m_impl->request; }
std::weak_ptr<OsWebView> OsURLSchemeTask::webView() const { return m_impl->view; }
bool OsURLSchemeTask::isCancelled() const { return m_impl->cancelled.load(); }
size_t OsURLSchemeTask::bufferedByteCount() const { return m_impl->buffered.load(); }

void OsURLSchemeTask::setCancellationHandler(std::function<void()> handler)
{
    auto self = sharedAs<OsURLSchemeTask>();
    auto apply = [self, handler = std::move(handler)]() mutable {
        if (self->m_impl->cancelled)
            return handler ? handler() : void();
        self->m_impl->cancellationHandler = std::move(handler);
    };
    OsDispatchQueue::performOnMain(std::move(apply));
}

void OsURLSchemeTask::setDataConsumedHandler(std::function<void()> handler)
{
    auto apply = [self = sharedAs<OsURLSchemeTask>(), handler = std::move(handler)]() mutable {
        if (self->m_impl->cancelled || self->m_impl->done)
            return;
        self->m_impl->consumedHook = std::move(handler);
    };
    if (OsDispatchQueue::isMainThread())
        apply();
    else
        OsDispatchQueue::main()->async(std::move(apply));
}

// Runs on the main queue, in call order, whichever thread called.
template<class F> static void osSchemeOnMain(std::shared_ptr<OsURLSchemeTask> task, F&& work)
{
    if (OsDispatchQueue::isMainThread())
        work(*task);
    else
        OsDispatchQueue::main()->async([task = std::move(task), work = std::forward<F>(work)]() mutable { work(*task); });
}

void OsURLSchemeTask::didReceiveResponse(int64_t statusCode, std::vector<std::pair<std::string, std::string>> headers)
{
    osSchemeOnMain(sharedAs<OsURLSchemeTask>(), [statusCode, headers = std::move(headers)](OsURLSchemeTask& task) {
        auto& impl = *task.m_impl;
        if (impl.cancelled || impl.done)
            return;
        if (impl.responded) {
            osSchemeTaskLog().error("A scheme task answered twice; the second response is ignored");
            return;
        }
        impl.responded = true;
        impl.stream = static_cast<OsWebFeedStream*>(g_object_new(os_web_feed_stream_get_type(), nullptr));
        impl.feed = *impl.stream->state;
        std::weak_ptr<OsURLSchemeTask> weakTask = task.sharedAs<OsURLSchemeTask>();
        impl.feed->onConsumed = [weakTask] {
            if (auto strong = weakTask.lock()) {
                strong->m_impl->buffered = strong->m_impl->feed->buffer.size();
                // A copy: the hook may finish the task, which drops the hook.
                if (auto hook = strong->m_impl->consumedHook)
                    hook();
            }
        };
        impl.feed->onReleased = [weakTask] {
            if (auto strong = weakTask.lock()) {
                strong->m_impl->stream = nullptr;
                if (!strong->m_impl->done)
                    OsURLSchemeTaskCancel(*strong);
            }
        };
        int64_t length = -1;
        std::string mimeType = "application/octet-stream";
        SoupMessageHeaders* soupHeaders = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        for (auto const& [name, value] : headers) {
            if (osSchemeHeaderIs(name, "Content-Length"))
                length = osSchemeParseNumber(value).value_or(-1);
            if (osSchemeHeaderIs(name, "Content-Type")) {
                mimeType = value.substr(0, value.find(';'));
            }
            soup_message_headers_append(soupHeaders, name.c_str(), value.c_str());
        }
        WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(G_INPUT_STREAM(impl.stream), length);
        g_object_unref(impl.stream); // the response (then the engine) holds the stream from here
        char const* reason = soup_status_get_phrase(guint(statusCode));
        webkit_uri_scheme_response_set_status(response, guint(statusCode), reason);
        webkit_uri_scheme_response_set_content_type(response, mimeType.c_str());
        webkit_uri_scheme_response_set_http_headers(response, soupHeaders);
        webkit_uri_scheme_request_finish_with_response(impl.engineRequest, response);
        g_object_unref(response);
        g_object_unref(impl.engineRequest);
        impl.engineRequest = nullptr;
    });
}

void OsURLSchemeTask::didReceiveData(OsData data)
{
    m_impl->buffered += data.size();
    osSchemeOnMain(sharedAs<OsURLSchemeTask>(), [data = std::move(data)](OsURLSchemeTask& task) {
        auto& impl = *task.m_impl;
        if (impl.cancelled || impl.done || !impl.feed) {
            if (!impl.responded && !impl.cancelled && !impl.done)
                osSchemeTaskLog().error("A scheme task sent data before its response; the data is dropped");
            impl.buffered = impl.feed ? impl.feed->buffer.size() : 0;
            return;
        }
        impl.feed->buffer.insert(impl.feed->buffer.end(), data.begin(), data.end());
        impl.feed->serviceRead();
        impl.buffered = impl.feed->buffer.size();
    });
}

void OsURLSchemeTask::didFinish()
{
    osSchemeOnMain(sharedAs<OsURLSchemeTask>(), [](OsURLSchemeTask& task) {
        auto& impl = *task.m_impl;
        if (impl.cancelled || impl.done)
            return;
        if (!impl.responded) {
            task.didFailWithError(OsError(OsPlatformError::InvalidArgument, "scheme task finished without a response"));
            return;
        }
        impl.done = true;
        impl.consumedHook = nullptr;
        impl.feed->finished = true;
        impl.feed->serviceRead();
    });
}

void OsURLSchemeTask::didFailWithError(OsError const& error)
{
    osSchemeOnMain(sharedAs<OsURLSchemeTask>(), [error](OsURLSchemeTask& task) {
        auto& impl = *task.m_impl;
        if (impl.cancelled || impl.done)
            return;
        impl.done = true;
        impl.consumedHook = nullptr;
        GError* gerror = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, error.localizedDescription().c_str());
        if (impl.engineRequest) {
            webkit_uri_scheme_request_finish_error(impl.engineRequest, gerror);
            g_object_unref(impl.engineRequest);
            impl.engineRequest = nullptr;
            g_error_free(gerror);
        } else if (impl.feed) {
            impl.feed->error = gerror;
            impl.feed->serviceRead();
        } else {
            g_error_free(gerror);
        }
    });
}

void OsURLSchemeTaskCancel(OsURLSchemeTask& task)
{
    auto& impl = task.impl();
    if (impl.cancelled.exchange(true) || impl.done)
        return;
    impl.consumedHook = nullptr;
    if (impl.engineRequest) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "the load was cancelled");
        webkit_uri_scheme_request_finish_error(impl.engineRequest, error);
        g_error_free(error);
        g_object_unref(impl.engineRequest);
        impl.engineRequest = nullptr;
    }
    if (impl.feed) {
        impl.feed->finished = true;
        impl.feed->buffer.clear();
        impl.feed->serviceRead();
    }
    impl.buffered = 0;
    auto keep = task.sharedAs<OsURLSchemeTask>();
    if (auto handler = std::move(impl.cancellationHandler))
        handler();
    if (auto handler = std::move(impl.internalCancellationHandler))
        handler();
}

void OsURLSchemeTaskSetInternalCancellationHandler(OsURLSchemeTask& task, std::function<void()> handler)
{
    task.impl().internalCancellationHandler = std::move(handler);
}

bool OsURLSchemeTaskIsDone(OsURLSchemeTask& task)
{
    return task.impl().done || task.impl().cancelled;
}

// ---------------------------------------------------------------------------

void OsURLSchemeTask::respondWithData(OsData const& data, std::string const& mimeType)
{
    int64_t size = int64_t(data.size());
    auto rangeHeader = m_impl->request.valueForHTTPHeaderField("Range");
    std::optional<OsHTTPByteRange> range;
    if (rangeHeader) {
        auto parsed = OsHTTPByteRange::parse(*rangeHeader, size);
        if (!parsed) {
            didReceiveResponse(416, { { "Content-Range", "bytes */" + std::to_string(size) }, { "Content-Length", "0" } });
            didFinish();
            return;
        }
        range = *parsed;
    }
    if (range) {
        didReceiveResponse(206, { { "Content-Type", mimeType }, { "Content-Length", std::to_string(range->length()) },
                                    { "Content-Range", range->contentRange(size) }, { "Accept-Ranges", "bytes" } });
        didReceiveData(OsData(data.begin() + range->begin, data.begin() + range->end + 1));
    } else {
        didReceiveResponse(200, { { "Content-Type", mimeType }, { "Content-Length", std::to_string(size) },
                                    { "Accept-Ranges", "bytes" } });
        didReceiveData(data);
    }
    didFinish();
}

namespace {

// Reads a file ahead of the engine, a chunk at a time, while what it holds
// unread stays under a few chunks.
struct OsSchemeFileStreamer : std::enable_shared_from_this<OsSchemeFileStreamer> {
    std::weak_ptr<OsURLSchemeTask> task;
    OsDispatchQueueRef queue;
    int fd { -1 };
    int64_t next { 0 };
    int64_t end { 0 }; // exclusive
    size_t chunk { 0 };
    bool reading { false };

    ~OsSchemeFileStreamer()
    {
        if (fd >= 0)
            ::close(fd);
    }

    void pump()
    {
        auto strong = task.lock();
        if (!strong || strong->isCancelled() || reading)
            return;
        if (next >= end) {
            strong->didFinish();
            return;
        }
        if (strong->bufferedByteCount() >= chunk * 2)
            return; // the engine's next read calls pump again
        reading = true;
        auto self = shared_from_this();
        queue->async([self] {
            size_t want = size_t(std::min<int64_t>(int64_t(self->chunk), self->end - self->next));
            OsData data(want);
            ssize_t got = ::pread(self->fd, data.data(), want, self->next);
            int readErrno = errno;
            OsDispatchQueue::main()->async([self, data = std::move(data), got, readErrno]() mutable {
                self->reading = false;
                auto strong = self->task.lock();
                if (!strong || strong->isCancelled())
                    return;
                if (got <= 0) {
                    strong->didFailWithError(got < 0 ? OsError::posix(readErrno, "read") : OsError(OsPlatformError::ReadFailed, "file shrank while read"));
                    return;
                }
                data.resize(size_t(got));
                self->next += got;
                strong->didReceiveData(std::move(data));
                self->pump();
            });
        });
    }
};

} // namespace

void OsURLSchemeTask::respondWithFile(std::string const& path, std::string const& mimeType, OsDispatchQueueRef readQueue,
    size_t chunkSize)
{
    auto self = sharedAs<OsURLSchemeTask>();
    if (chunkSize == 0)
        chunkSize = 256 * 1024;
    readQueue->async([self, path, mimeType, readQueue, chunkSize] {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info { };
        if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            int openErrno = fd < 0 ? errno : EISDIR;
            if (fd >= 0)
                ::close(fd);
            self->didFailWithError(OsError::posix(openErrno, "open", path));
            return;
        }
        OsDispatchQueue::main()->async([self, fd, size = int64_t(info.st_size), mimeType, readQueue, chunkSize] {
            auto streamer = std::make_shared<OsSchemeFileStreamer>();
            streamer->fd = fd;
            if (self->isCancelled())
                return;
            auto rangeHeader = self->request().valueForHTTPHeaderField("Range");
            std::optional<OsHTTPByteRange> range;
            if (rangeHeader) {
                auto parsed = OsHTTPByteRange::parse(*rangeHeader, size);
                if (!parsed) {
                    self->didReceiveResponse(416, { { "Content-Range", "bytes */" + std::to_string(size) }, { "Content-Length", "0" } });
                    self->didFinish();
                    return;
                }
                range = *parsed;
            }
            streamer->task = self;
            streamer->queue = readQueue;
            streamer->chunk = chunkSize;
            if (range) {
                streamer->next = range->begin;
                streamer->end = range->end + 1;
                self->didReceiveResponse(206, { { "Content-Type", mimeType }, { "Content-Length", std::to_string(range->length()) },
                                                 { "Content-Range", range->contentRange(size) }, { "Accept-Ranges", "bytes" } });
            } else {
                streamer->end = size;
                self->didReceiveResponse(200, { { "Content-Type", mimeType }, { "Content-Length", std::to_string(size) },
                                                 { "Accept-Ranges", "bytes" } });
            }
            self->m_impl->consumedHook = [streamer] { streamer->pump(); };
            streamer->pump();
        });
    });
}
