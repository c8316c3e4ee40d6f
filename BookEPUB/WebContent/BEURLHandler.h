#pragma once

#include "BEURLHandlerAssetInfo.h"
#include "OsDispatch.h"
#include "OsError.h"
#include "OsObject.h"
#include "OsURLSchemeHandler.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class BEProtocolCacheItem;
class BEURLHandler;

// A response as the book URL handler forms it: a plain URL response (MIME
// type and expected length) or an HTTP one with status and header fields.
struct BEURLResponse {
    OsURL url;
    bool isHTTP { false };
    int64_t statusCode { 200 };
    std::string mimeType;
    int64_t expectedContentLength { -1 };
    std::vector<std::pair<std::string, std::string>> headerFields;
    bool operator==(BEURLResponse const&) const = default;

    // What a task is given: status and header fields (plain responses carry
    // their type and length as headers).
    std::vector<std::pair<std::string, std::string>> taskHeaders() const;
};

class BEURLHandlerDelegate {
public:
    virtual ~BEURLHandlerDelegate() = default;
    virtual void urlHandlerDidReceiveResponse(BEURLHandler&, BEURLResponse const&) = 0;
    virtual void urlHandlerDidReceiveData(BEURLHandler&, OsData const&) = 0;
    virtual void urlHandlerDidFinish(BEURLHandler&) = 0;
    virtual void urlHandlerDidFailWithError(BEURLHandler&, OsError const&) = 0;
};

// An observer for tests of the scheme; nothing in the program sets one.
class BEURLHandlerTestingDelegate {
public:
    virtual ~BEURLHandlerTestingDelegate() = default;
    virtual void urlHandlerDidFinishRequest(BEURLHandler&, OsURLRequest const&) = 0;
    virtual void urlHandlerRequestDidFailWithError(BEURLHandler&, OsURLRequest const&, OsError const&) = 0;
};

inline constexpr char const* BEURLHandlerErrorDomain = "BookUrlHandler";

// Serves one request for a book file from the book's folder: whole, as a
// byte range, as an image placeholder, or as the program's own copy of the
// legacy script framework, with embedded fonts de-obfuscated on the way.
// All its steps run on its own serial read queue, and the delegate hears
// from that queue: a response, data, then a finish or a failure, never both.
class BEURLHandler : public OsObject {
public:
    // Both the small/large threshold and the block size of every read; at
    // least the obfuscated prefix of a font (1040 bytes).
    static constexpr uint64_t chunkSize = 64 * 1024;

    static std::vector<std::string> supportedSchemes();
    // Mode 1: loads and stops run on the read queue; otherwise on the caller's
    // thread (still one at a time with the read queue's work).
    static std::shared_ptr<BEURLHandler> create(uint64_t mode, std::shared_ptr<BEProtocolCacheItem> cacheItem);
    ~BEURLHandler() override;

    void loadRequest(OsURLRequest request);
    void stopLoading();

    // Asked on the read queue before each further block of a streamed file:
    // while it answers false the read waits, so a page that reads slowly
    // never makes the handler hold the whole file in memory.
    void setReadPacing(std::function<bool()> mayReadMore) { m_mayReadMore = std::move(mayReadMore); }
    // Asks a waiting read to look again (from any thread).
    void resumeReading();

    std::shared_ptr<BEURLHandlerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<BEURLHandlerDelegate> delegate) { m_delegate = std::move(delegate); }
    OsDispatchQueueRef readQueue() const { return m_readQueue; }

    static std::shared_ptr<BEURLHandlerTestingDelegate> testingDelegate();
    static void setTestingDelegate(std::weak_ptr<BEURLHandlerTestingDelegate>);

    // Reads a Range header against a file size: the range, or the invalid
    // marker for one the handler will not serve (several ranges, another
    // unit, a start at or beyond the end, an end before the start). An end
    // beyond the file is cut to its last byte.
    static _BERequestedRange parseRangeHeader(std::string_view value, uint64_t size);

    struct ReadChannel;

private:
    BEURLHandler(uint64_t mode, std::shared_ptr<BEProtocolCacheItem>);
    void perform(OsBlock);
    void _loadRequest(OsURLRequest);
    void _stopLoading();
    void closeReadChannel();

    void _maybeSendDidReceiveResponse(BEURLHandlerAssetInfo const&);
    void _sendSingleDataResponse(OsData const&, std::string const& mimeType, OsURL const& url);
    void _sendErrorForErrorCode(OsURLError);
    OsData _maybeUnmangleFileDataForAsset(BEURLHandlerAssetInfo const&, OsData const&);
    bool _assetQualifiesForPlaceholder(BEURLHandlerAssetInfo const&) const;
    bool _assetIsOutdatedLegacyFramework(BEURLHandlerAssetInfo const&) const;
    void sendPlaceholder(BEURLHandlerAssetInfo const&);
    void sendSmallFile(BEURLHandlerAssetInfo const&);
    void sendLargeFile(std::shared_ptr<BEURLHandlerAssetInfo>);
    void sendRequestedRange(std::shared_ptr<BEURLHandlerAssetInfo>);
    void readNextLargeBlock(std::shared_ptr<ReadChannel>, std::shared_ptr<BEURLHandlerAssetInfo>);
    void readNextRangeBlock(std::shared_ptr<ReadChannel>, std::shared_ptr<BEURLHandlerAssetInfo>);

    void sendResponse(BEURLResponse const&);
    void sendData(OsData const&);
    void sendFinish();
    void sendFailure(OsError const&);

    uint64_t m_mode;
    std::shared_ptr<BEProtocolCacheItem> m_cacheItem;
    OsDispatchQueueRef m_readQueue;
    std::weak_ptr<BEURLHandlerDelegate> m_delegate;
    std::function<bool()> m_mayReadMore;
    std::function<void()> m_waitingRead;
    std::shared_ptr<ReadChannel> m_readDispatchIO;
    std::optional<OsURLRequest> m_request;
    OsData m_pendingRangeRequestedData;
    bool m_didReceiveResponseSent { false };
    bool m_didFailWithErrorSent { false };
    bool m_didFinishSent { false };
    bool m_fontUnmanglingComplete { false };
};
