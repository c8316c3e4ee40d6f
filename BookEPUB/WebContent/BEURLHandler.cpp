#include "BEURLHandler.h"
#include "OsStringUtilities.h"

#include "BEFontUnmangler.h"
#include "BEProtocolCache.h"
#include "BEStringUtilities.h"
#include "BEWebViewUtilities.h"
#include "BookEPUBBundle.h"
#include "BookEPUBLog.h"
#include "OsAtomicFile.h"
#include "OsImage.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <regex>
#include <strings.h>
#include <unistd.h>

// One open file of a load: a stream of the whole file or a block-aligned
// random-access read. Closing it makes every outstanding read end.
struct BEURLHandler::ReadChannel {
    int fd { -1 };
    bool closed { false };
    uint64_t offset { 0 };        // next file offset to read
    uint64_t remaining { 0 };     // bytes of the read still to come
    uint64_t firstBlockOffset { 0 };
    uint64_t owed { 0 };          // range bytes still owed

    ~ReadChannel() { close(); }
    void close()
    {
        if (fd >= 0 && ::close(fd) != 0)
            BookEPUBLog().error("@\"Dispatch IO encountered error on cleanup! error: {}\"", OsPublic(errno));
        fd = -1;
        closed = true;
    }
};

namespace BEURLHandlerDetail {
std::mutex& testingLock()
{
    static std::mutex lock;
    return lock;
}
std::weak_ptr<BEURLHandlerTestingDelegate>& testingDelegateSlot()
{
    static auto* slot = new std::weak_ptr<BEURLHandlerTestingDelegate>();
    return *slot;
}

// A lenient decimal read: leading white space, an optional sign, digits up
// to the first other character; no number reads as 0.
int64_t lenientInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        if (value > (INT64_MAX - 9) / 10)
            return negative ? INT64_MIN : INT64_MAX;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

OsError urlError(OsURLError code)
{
    return OsError(OsURLErrorDomain, int64_t(code), OsDictionary {});
}
}

std::vector<std::pair<std::string, std::string>> BEURLResponse::taskHeaders() const
{
    if (isHTTP)
        return headerFields;
    std::vector<std::pair<std::string, std::string>> headers { { "Content-Type", mimeType } };
    if (expectedContentLength >= 0)
        headers.emplace_back("Content-Length", std::to_string(expectedContentLength));
    return headers;
}

std::vector<std::string> BEURLHandler::supportedSchemes()
{
    return { BEURLSchemeFolira, BEURLSchemeFoliraImg };
}

std::shared_ptr<BEURLHandler> BEURLHandler::create(uint64_t mode, std::shared_ptr<BEProtocolCacheItem> cacheItem)
{
    return std::shared_ptr<BEURLHandler>(new BEURLHandler(mode, std::move(cacheItem)));
}

BEURLHandler::BEURLHandler(uint64_t mode, std::shared_ptr<BEProtocolCacheItem> cacheItem)
    : m_mode(mode)
    , m_cacheItem(std::move(cacheItem))
    , m_readQueue(OsDispatchQueue::createSerial("BEURLHandler.readQueue"))
{
}

BEURLHandler::~BEURLHandler()
{
    if (m_readDispatchIO)
        m_readDispatchIO->close();
}

std::shared_ptr<BEURLHandlerTestingDelegate> BEURLHandler::testingDelegate()
{
    std::lock_guard guard(BEURLHandlerDetail::testingLock());
    return BEURLHandlerDetail::testingDelegateSlot().lock();
}

void BEURLHandler::setTestingDelegate(std::weak_ptr<BEURLHandlerTestingDelegate> delegate)
{
    std::lock_guard guard(BEURLHandlerDetail::testingLock());
    BEURLHandlerDetail::testingDelegateSlot() = std::move(delegate);
}

_BERequestedRange BEURLHandler::parseRangeHeader(std::string_view value, uint64_t size)
{
    using namespace BEURLHandlerDetail;
    auto invalid = _BERequestedRange::invalidRangeMarker();
    auto parts = OsSplit(value, '=');
    if (parts.size() != 2)
        return invalid;
    std::string unit(parts[0]);
    if (::strcasecmp(unit.c_str(), "bytes") != 0)
        return invalid;
    auto pieces = OsSplit(parts[1], ',');
    if (pieces.size() != 1)
        return invalid;
    auto piece = pieces[0];
    int64_t begin = 0;
    int64_t end = 0;
    auto fileSize = int64_t(std::min<uint64_t>(size, INT64_MAX));
    if (!piece.empty() && piece.front() == '-') {
        int64_t suffix = lenientInteger(piece.substr(1));
        if (suffix < 0)
            return invalid;
        begin = suffix >= fileSize ? 0 : fileSize - suffix;
        end = fileSize - 1;
    } else {
        auto bounds = OsSplit(piece, '-');
        begin = lenientInteger(bounds.front());
        end = lenientInteger(bounds.back());
        if (bounds.size() < 2 || end <= 0)
            end = fileSize - 1;
    }
    // The whole file asked for as {0, size}: served as a plain answer.
    if (begin == 0 && end == fileSize)
        return { 0, uint64_t(fileSize) };
    // Ranges the file cannot satisfy are refused rather than answered with
    // lengths that do not match the bytes sent.
    if (begin < 0 || begin >= fileSize || end < begin)
        return invalid;
    end = std::min(end, fileSize - 1);
    return { uint64_t(begin), uint64_t(end) };
}

void BEURLHandler::perform(OsBlock block)
{
    if (m_mode == 1)
        m_readQueue->async(std::move(block));
    else
        m_readQueue->sync(block);
}

void BEURLHandler::loadRequest(OsURLRequest request)
{
    perform([self = sharedAs<BEURLHandler>(), request = std::move(request)]() mutable { self->_loadRequest(std::move(request)); });
}

void BEURLHandler::stopLoading()
{
    perform([self = sharedAs<BEURLHandler>()] { self->_stopLoading(); });
}

void BEURLHandler::resumeReading()
{
    m_readQueue->async([weak = weakAs<BEURLHandler>()] {
        auto self = weak.lock();
        if (!self || !self->m_waitingRead)
            return;
        auto read = std::move(self->m_waitingRead);
        self->m_waitingRead = nullptr;
        read();
    });
}

void BEURLHandler::closeReadChannel()
{
    m_waitingRead = nullptr;
    if (m_readDispatchIO)
        m_readDispatchIO->close();
    m_readDispatchIO = nullptr;
}

void BEURLHandler::_stopLoading()
{
    closeReadChannel();
}

void BEURLHandler::_loadRequest(OsURLRequest request)
{
    closeReadChannel();
    m_request.reset();
    m_didReceiveResponseSent = false;
    m_didFailWithErrorSent = false;
    m_didFinishSent = false;
    m_fontUnmanglingComplete = false;
    m_pendingRangeRequestedData.clear();
    m_request = std::move(request);

    auto url = OsURL::parse(m_request->url);
    std::shared_ptr<BEURLHandlerAssetInfo> asset;
    if (url && BEURLHandlerSchemeIsOkForBookToLoad(*url)) {
        asset = _BEURLHandlerAssetInfoForURLUsingCacheItemIncludingFileSize(*url, m_cacheItem, true);
        if (asset) {
            auto range = m_request->valueForHTTPHeaderField("Range");
            // Only a header spelled exactly "Range" counts.
            bool exact = false;
            for (auto const& [name, value] : m_request->headers)
                exact = exact || name == "Range";
            if (exact && range && !range->empty())
                asset->requestedRange = parseRangeHeader(*range, asset->fileSize);
        }
    }

    if (!asset || !url || asset->bookID != url->host())
        return _sendErrorForErrorCode(OsURLError::CannotFindHost);
    if (asset->path.empty())
        return _sendErrorForErrorCode(OsURLError::FileDoesNotExist);
    if (asset->fileSize == 0)
        return _sendErrorForErrorCode(OsURLError::ZeroByteResource);
    if (!asset->assetIsInsideBookRootPath)
        return _sendErrorForErrorCode(OsURLError::NoPermissionsToReadFile);
    if (asset->requestedRange.isInvalidRangeMarker())
        return _sendErrorForErrorCode(OsURLError::BadURL);

    if (_assetQualifiesForPlaceholder(*asset))
        return sendPlaceholder(*asset);
    if (_assetIsOutdatedLegacyFramework(*asset)) {
        auto const& framework = BookEPUBScriptSource("folira.js");
        return _sendSingleDataResponse(OsData(framework.begin(), framework.end()), asset->mimeType, asset->requestedURL);
    }
    if (asset->requestedRangeIsWholeAsset()) {
        if (chunkSize < asset->fileSize)
            return sendLargeFile(asset);
        return sendSmallFile(*asset);
    }
    sendRequestedRange(asset);
}

// --- forwarding --------------------------------------------------------------

void BEURLHandler::sendResponse(BEURLResponse const& response)
{
    if (m_didReceiveResponseSent)
        return;
    m_didReceiveResponseSent = true;
    auto forwarded = response;
    if (testingDelegate()) {
        forwarded.isHTTP = true;
        forwarded.statusCode = 200;
        forwarded.headerFields = { { "Content-Type", response.mimeType },
            { "Content-Length", std::to_string(response.expectedContentLength) },
            { "Cache-Control", "no-cache, no-store, must-revalidate" } };
    }
    if (auto delegate = m_delegate.lock())
        delegate->urlHandlerDidReceiveResponse(*this, forwarded);
}

void BEURLHandler::sendData(OsData const& data)
{
    if (m_didFailWithErrorSent || m_didFinishSent)
        return;
    if (auto delegate = m_delegate.lock())
        delegate->urlHandlerDidReceiveData(*this, data);
}

void BEURLHandler::sendFinish()
{
    if (m_didFailWithErrorSent || m_didFinishSent)
        return;
    m_didFinishSent = true;
    if (auto delegate = m_delegate.lock())
        delegate->urlHandlerDidFinish(*this);
    if (auto testing = testingDelegate(); testing && m_request)
        testing->urlHandlerDidFinishRequest(*this, *m_request);
}

void BEURLHandler::sendFailure(OsError const& error)
{
    BookEPUBLog().error("\"    => Encountered error: {}\"", OsPublic(error.description()));
    if (m_didFailWithErrorSent || m_didFinishSent)
        return;
    m_didFailWithErrorSent = true;
    if (auto delegate = m_delegate.lock())
        delegate->urlHandlerDidFailWithError(*this, error);
    if (auto testing = testingDelegate(); testing && m_request)
        testing->urlHandlerRequestDidFailWithError(*this, *m_request, error);
}

void BEURLHandler::_sendErrorForErrorCode(OsURLError code)
{
    closeReadChannel();
    sendFailure(BEURLHandlerDetail::urlError(code));
}

void BEURLHandler::_maybeSendDidReceiveResponse(BEURLHandlerAssetInfo const& asset)
{
    if (m_didReceiveResponseSent)
        return;
    BEURLResponse response;
    response.url = asset.requestedURL;
    response.mimeType = asset.mimeType;
    if (asset.requestedRangeIsWholeAsset()) {
        response.expectedContentLength = int64_t(asset.fileSize);
    } else {
        auto b = asset.requestedRange.beginOffset;
        auto e = asset.requestedRange.endOffset;
        uint64_t length = e < b ? 0 : e - b + 1;
        response.isHTTP = true;
        response.statusCode = 206;
        response.expectedContentLength = int64_t(length);
        // The header needs a value even for a record without a media type.
        response.headerFields = { { "Content-Type", asset.mimeType.empty() ? "application/octet-stream" : asset.mimeType },
            { "Content-Length", std::to_string(length) },
            { "Content-Range", "bytes " + std::to_string(b) + "-" + std::to_string(e) + "/" + std::to_string(asset.fileSize) } };
    }
    sendResponse(response);
}

void BEURLHandler::_sendSingleDataResponse(OsData const& data, std::string const& mimeType, OsURL const& url)
{
    BEURLResponse response;
    response.url = url;
    response.mimeType = mimeType;
    response.expectedContentLength = int64_t(data.size());
    sendResponse(response);
    sendData(data);
    sendFinish();
}

OsData BEURLHandler::_maybeUnmangleFileDataForAsset(BEURLHandlerAssetInfo const& asset, OsData const& data)
{
    if (m_fontUnmanglingComplete)
        return data;
    m_fontUnmanglingComplete = true;
    if (!asset.encryptionAlgorithm.empty() && BEFontUnmanglerIsObfuscationAlgorithm(asset.encryptionAlgorithm))
        return BEFontUnmangler().unmangleFontWithAssetInfo(asset, data, asset.requestedURL);
    return data;
}

// --- placeholders and the legacy framework -------------------------------------

bool BEURLHandler::_assetQualifiesForPlaceholder(BEURLHandlerAssetInfo const& asset) const
{
    if (asset.requestedURL.scheme() != BEURLSchemeFolira)
        return false;
    if (!asset.mimeType.empty())
        return BESupportedImageMimeTypes().count(asset.mimeType) > 0;
    return BEDoesURLPointToAnImageFile(asset.requestedURL);
}

void BEURLHandler::sendPlaceholder(BEURLHandlerAssetInfo const& asset)
{
    if (auto cached = BEProtocolCacheItemCachedSVGForURL(m_cacheItem, asset.requestedURL); cached && !cached->empty())
        return _sendSingleDataResponse(*cached, "image/svg+xml", asset.requestedURL);
    // Only the header is read: the size is all a placeholder needs.
    double width = 0;
    double height = 0;
    if (auto header = BEURLHandlerImageHeaderForFoliraURLUsingCacheItem(asset.requestedURL, m_cacheItem, 256 * 1024)) {
        if (auto size = OsImage::pixelSizeOfData(*header)) {
            width = size->width;
            height = size->height;
        }
    }
    std::vector<char> buffer(1338);
    int length = std::snprintf(buffer.data(), buffer.size(), "<svg width='%f' height='%f' xmlns='http://www.w3.org/2000/svg'/>",
        width, height);
    if (length < 0 || size_t(length) >= buffer.size())
        return _sendErrorForErrorCode(OsURLError::ZeroByteResource);
    OsData svg(buffer.data(), buffer.data() + length);
    BEProtocolCacheItemCacheSVG(m_cacheItem, svg, asset.requestedURL);
    _sendSingleDataResponse(svg, "image/svg+xml", asset.requestedURL);
}

bool BEURLHandler::_assetIsOutdatedLegacyFramework(BEURLHandlerAssetInfo const& asset) const
{
    auto name = asset.requestedURL.lastPathComponent();
    if (::strcasecmp(name.c_str(), "folira.js") != 0)
        return false;
    // The version sits at the top of the framework; a capped read finds it
    // without loading whatever large file a book names so.
    auto header = BEURLHandlerImageHeaderForFoliraURLUsingCacheItem(asset.requestedURL, m_cacheItem, 64 * 1024);
    if (!header || header->empty())
        return false;
    std::string text(header->begin(), header->end());
    static std::regex const pattern(R"(Folira?.VERSION[ ]*=[ ]*'([0-9]\.[0-9]*)';)");
    std::smatch match;
    if (!std::regex_search(text, match, pattern))
        return false;
    return be_compareToJSVersionString(match[1].str(), "1.3") < 0;
}

// --- reading files ---------------------------------------------------------------

void BEURLHandler::sendSmallFile(BEURLHandlerAssetInfo const& asset)
{
    auto data = OsReadFile(asset.path);
    if (!data) {
        return sendFailure(OsError(BEURLHandlerErrorDomain, 0,
            OsDictionary { { "description", OsValue("sendSmallFile failed to get data for unknown reason") } }));
    }
    auto bytes = _maybeUnmangleFileDataForAsset(asset, *data);
    _sendSingleDataResponse(bytes, asset.mimeType, asset.requestedURL);
}

namespace BEURLHandlerDetail {
// One block at `offset`: bytes read, or the error number.
OsResult<OsData> readBlock(int fd, uint64_t offset, uint64_t length)
{
    OsData block(length);
    size_t got = 0;
    while (got < length) {
        auto n = ::pread(fd, block.data() + got, length - got, off_t(offset + got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return OsError("OsPOSIXErrorDomain", errno, std::string(std::strerror(errno)));
        }
        if (n == 0)
            break;
        got += size_t(n);
    }
    block.resize(got);
    return block;
}

OsURLError readErrorCode(OsError const& error)
{
    return error.code() == ECANCELED || error.code() == 89 ? OsURLError::Cancelled : OsURLError::CannotOpenFile;
}
}

void BEURLHandler::sendLargeFile(std::shared_ptr<BEURLHandlerAssetInfo> asset)
{
    closeReadChannel();
    auto channel = std::make_shared<ReadChannel>();
    channel->fd = ::open(asset->path.c_str(), O_RDONLY | O_CLOEXEC);
    if (channel->fd < 0)
        return _sendErrorForErrorCode(OsURLError::CannotOpenFile);
    channel->remaining = asset->fileSize;
    m_readDispatchIO = channel;
    m_readQueue->async([self = sharedAs<BEURLHandler>(), channel, asset] { self->readNextLargeBlock(channel, asset); });
}

void BEURLHandler::readNextLargeBlock(std::shared_ptr<ReadChannel> channel, std::shared_ptr<BEURLHandlerAssetInfo> asset)
{
    using namespace BEURLHandlerDetail;
    if (channel != m_readDispatchIO)
        return; // a later load or a failure replaced this read
    if (channel->closed)
        return _sendErrorForErrorCode(OsURLError::Cancelled);
    if (channel->remaining == 0) {
        closeReadChannel();
        return sendFinish();
    }
    if (channel->offset > 0 && m_mayReadMore && !m_mayReadMore()) {
        m_waitingRead = [self = sharedAs<BEURLHandler>(), channel, asset] { self->readNextLargeBlock(channel, asset); };
        return;
    }
    auto block = readBlock(channel->fd, channel->offset, std::min(chunkSize, channel->remaining));
    if (!block)
        return _sendErrorForErrorCode(readErrorCode(block.error()));
    if (block->empty())
        return _sendErrorForErrorCode(OsURLError::ZeroByteResource);
    _maybeSendDidReceiveResponse(*asset);
    auto bytes = _maybeUnmangleFileDataForAsset(*asset, *block);
    channel->offset += block->size();
    channel->remaining -= block->size();
    sendData(bytes);
    // The next block is a later turn of the read queue, so a stop comes between.
    m_readQueue->async([self = sharedAs<BEURLHandler>(), channel, asset] { self->readNextLargeBlock(channel, asset); });
}

void BEURLHandler::sendRequestedRange(std::shared_ptr<BEURLHandlerAssetInfo> asset)
{
    closeReadChannel();
    auto b = asset->requestedRange.beginOffset;
    auto e = asset->requestedRange.endOffset;
    auto channel = std::make_shared<ReadChannel>();
    channel->owed = e < b ? 0 : e - b + 1;
    m_pendingRangeRequestedData.clear();
    uint64_t firstBlock = b / chunkSize;
    uint64_t lastBlock = e / chunkSize;
    uint64_t alignedStart = firstBlock * chunkSize;
    channel->offset = alignedStart;
    channel->remaining = lastBlock >= firstBlock ? chunkSize * (lastBlock - firstBlock + 1) : 0;
    channel->firstBlockOffset = b - alignedStart;
    channel->fd = ::open(asset->path.c_str(), O_RDONLY | O_CLOEXEC);
    if (channel->fd < 0)
        return _sendErrorForErrorCode(OsURLError::CannotOpenFile);
    // Obfuscation covers the file's first bytes only: a read from later on
    // has nothing to restore.
    if (alignedStart != 0)
        m_fontUnmanglingComplete = true;
    m_readDispatchIO = channel;
    m_readQueue->async([self = sharedAs<BEURLHandler>(), channel, asset] { self->readNextRangeBlock(channel, asset); });
}

void BEURLHandler::readNextRangeBlock(std::shared_ptr<ReadChannel> channel, std::shared_ptr<BEURLHandlerAssetInfo> asset)
{
    using namespace BEURLHandlerDetail;
    if (channel != m_readDispatchIO)
        return;
    if (channel->closed)
        return _sendErrorForErrorCode(OsURLError::Cancelled);
    if (channel->owed == 0 || channel->remaining == 0) {
        if (channel->owed != 0)
            return _sendErrorForErrorCode(OsURLError::ZeroByteResource);
        // The response is out before the bytes, also for an empty range.
        _maybeSendDidReceiveResponse(*asset);
        auto data = std::move(m_pendingRangeRequestedData);
        m_pendingRangeRequestedData = {};
        sendData(data);
        closeReadChannel();
        return sendFinish();
    }
    auto block = readBlock(channel->fd, channel->offset, std::min(chunkSize, channel->remaining));
    if (!block)
        return _sendErrorForErrorCode(readErrorCode(block.error()));
    if (block->empty())
        return _sendErrorForErrorCode(OsURLError::ZeroByteResource);
    _maybeSendDidReceiveResponse(*asset);
    auto bytes = _maybeUnmangleFileDataForAsset(*asset, *block);
    channel->offset += block->size();
    channel->remaining = block->size() < std::min(chunkSize, channel->remaining) ? 0 : channel->remaining - block->size();
    if (channel->firstBlockOffset < bytes.size()) {
        uint64_t take = std::min<uint64_t>(channel->owed, bytes.size() - channel->firstBlockOffset);
        m_pendingRangeRequestedData.insert(m_pendingRangeRequestedData.end(), bytes.begin() + int64_t(channel->firstBlockOffset),
            bytes.begin() + int64_t(channel->firstBlockOffset + take));
        channel->owed -= take;
    }
    channel->firstBlockOffset = 0;
    m_readQueue->async([self = sharedAs<BEURLHandler>(), channel, asset] { self->readNextRangeBlock(channel, asset); });
}
