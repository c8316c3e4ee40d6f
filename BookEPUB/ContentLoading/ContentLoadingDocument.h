#pragma once

#include "BookType.h"
#include "DocumentEntityID.h"
#include "OsError.h"
#include "OsResult.h"
#include "PageProgressDirection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class BEProtocolCacheItem;
class OsWebView;
class BookEntityType;
class DocumentEntityType;

// What a load or reload reports when it succeeds.
enum class ContentLoadingResult { loaded, skipped };

// Why it failed (codes 0, 1, 2 in the domain "ContentLoadingError").
// loadFailed: the page itself failed to load (reported, never passed off as a success).
enum class ContentLoadingError { missingService = 0, staleResults = 1, preconditionFailure = 2, loadFailed = 3 };
inline constexpr char const* ContentLoadingErrorDomain = "ContentLoadingError";
OsError ContentLoadingErrorMake(ContentLoadingError);
std::optional<ContentLoadingError> ContentLoadingErrorFrom(OsError const&);
char const* ContentLoadingErrorName(ContentLoadingError);

using ContentLoadingOutcome = std::variant<ContentLoadingResult, ContentLoadingError>;
using ContentLoadingCompletion = std::function<void(ContentLoadingOutcome)>;

// A spine document a loader can load.
class ContentLoadingDocument {
public:
    virtual ~ContentLoadingDocument() = default;
    virtual std::string assetID() const = 0;
    virtual std::string href() const = 0;
    virtual std::string manifestID() const = 0;
    virtual uint64_t spineIndexInPackage() const = 0;
    virtual int64_t ordinal() const = 0;
    virtual int64_t pageCount() const = 0;
    virtual std::shared_ptr<BEProtocolCacheItem> protocolCacheItem() const = 0;
    // "folira://<assetID>/<percent-encoded href>"; empty when no URL can be
    // formed from the asset identifier and href.
    virtual std::optional<std::string> url() const = 0;
    virtual BookType bookType() const = 0;
    virtual PageProgressDirection pageProgressDirection() const = 0;
    virtual std::shared_ptr<DocumentEntityType> documentEntity() const = 0;

    DocumentEntityID documentEntityID() const { return DocumentEntityID(ordinal()); }
    std::string description() const;
    std::string shortDescription() const;
};

// The document value the layout controller hands to loaders.
class ContentLoaderDocument : public ContentLoadingDocument {
public:
    ContentLoaderDocument() = default;
    ContentLoaderDocument(BookEntityType const& book, std::shared_ptr<DocumentEntityType> document, int64_t pageCount);

    std::string assetID() const override { return m_assetID; }
    std::string href() const override { return m_href; }
    std::string manifestID() const override { return m_manifestID; }
    uint64_t spineIndexInPackage() const override { return m_spineIndexInPackage; }
    int64_t ordinal() const override { return m_ordinal; }
    int64_t pageCount() const override { return m_pageCount; }
    std::shared_ptr<BEProtocolCacheItem> protocolCacheItem() const override { return m_protocolCacheItem; }
    std::optional<std::string> url() const override;
    BookType bookType() const override { return m_bookType; }
    PageProgressDirection pageProgressDirection() const override { return m_pageProgressDirection; }
    std::shared_ptr<DocumentEntityType> documentEntity() const override { return m_documentEntity; }

    std::string m_assetID;
    BookType m_bookType { BookType::reflowable };
    PageProgressDirection m_pageProgressDirection { PageProgressDirection::leftToRight };
    std::string m_href;
    std::string m_manifestID;
    uint64_t m_spineIndexInPackage { 0 };
    int64_t m_ordinal { 0 };
    int64_t m_pageCount { 0 };
    std::shared_ptr<BEProtocolCacheItem> m_protocolCacheItem;
    std::shared_ptr<DocumentEntityType> m_documentEntity;
};

// The book URL of a document: the href percent-encoded with the book-path
// set, and also "%" and "#" so that a file name holding them is neither
// decoded twice nor cut at a false fragment.
std::optional<std::string> ContentLoaderDocumentURL(std::string const& assetID, std::string const& href);

// Accessibility facts a loader passes down to its web view.
struct ContentLoadingAccessibilityKeys {
    enum class Kind { currentPage, pageCount, annotations, bookmarks, operations, pageSpread, isRTL, isPaginated,
        isTextHorizontal, isFixedLayout, identifier, message };
    Kind kind;
    OsValue value;
    std::string parameterKey() const;
};

// Sends the value of an accessibility key to a book web view; the
// identifier and message keys carry no value and send nothing.
void be_updateAccessibilityValue(OsWebView&, ContentLoadingAccessibilityKeys const&);

class ChromeStateController;

// Turns the reader chrome on once, when the first document of a book loaded.
class DocumentLoadCompletionHandler {
public:
    explicit DocumentLoadCompletionHandler(std::function<void()> enableChrome) : m_enableChrome(std::move(enableChrome)) { }
    void oneDocumentLoadCompleted();
    bool triggered() const { return m_triggered; }

private:
    std::function<void()> m_enableChrome;
    bool m_triggered { false };
};
