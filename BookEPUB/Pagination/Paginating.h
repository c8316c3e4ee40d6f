#pragma once

#include "BookType.h"
#include "OsCurrentValueSubject.h"
#include "OsPublisher.h"
#include "PageProgressDirection.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class BECFIUtilitiesJSOptions;
class BEContentCleanupJSOptions;
class BEWebViewFactoryPaginationOptions;
class BookPaginationEntity;
class BookContentLayoutProviding;
class DocumentEntityType;
class OsWebView;

enum class DocumentConfigurationState { notConfigured, configured };
enum class PaginationError { failedToFindDocument, operationCancelled, staleResult, notReadyToLoad };

// The book's pagination service as content loading uses it. Called on the
// main thread; completions come on the main thread.
class Paginating {
public:
    virtual ~Paginating() = default;
    virtual void paginate(std::shared_ptr<DocumentEntityType> document, std::shared_ptr<OsWebView> webView,
        std::shared_ptr<BookContentLayoutProviding> layout, bool forDisplay, int64_t queuePriority, bool ignoreCache,
        std::function<void(DocumentConfigurationState)> completion) = 0;
    virtual void cancelOperationsForWebView(OsWebView&) = 0;
    virtual std::shared_ptr<BEWebViewFactoryPaginationOptions> paginationJSOptions(BookContentLayoutProviding const&, BookType,
        PageProgressDirection) = 0;
    virtual std::shared_ptr<BEContentCleanupJSOptions> cleanupJSOptions(BookContentLayoutProviding const&, BookType) = 0;
    virtual std::shared_ptr<BECFIUtilitiesJSOptions> cfiUtilityJSOptions(std::string const& assetID, uint64_t spineIndexInPackage,
        std::shared_ptr<DocumentEntityType> const& document) = 0;
    virtual void reevaluatePaginationData(std::shared_ptr<DocumentEntityType> document, std::shared_ptr<OsWebView> webView,
        std::function<void(std::optional<PaginationError>)> completion) = 0;
    virtual void fontFamiliesFailedToRegister(std::vector<std::string> const& families, OsWebView&) = 0;

    virtual std::shared_ptr<BookPaginationEntity> bookPaginationEntity() const = 0;
    virtual bool isPaginationComplete() const = 0;
    // The completion flag on every change.
    virtual OsPublisher<bool> paginationComplete() const = 0;
};

// The pagination service until the pagination subsystem provides its own:
// it builds the web-view options of a layout and leaves every document to
// the content loader (it configures no web view itself).
class PaginatingService : public Paginating {
public:
    void paginate(std::shared_ptr<DocumentEntityType>, std::shared_ptr<OsWebView>, std::shared_ptr<BookContentLayoutProviding>,
        bool forDisplay, int64_t queuePriority, bool ignoreCache, std::function<void(DocumentConfigurationState)> completion) override;
    void cancelOperationsForWebView(OsWebView&) override { }
    std::shared_ptr<BEWebViewFactoryPaginationOptions> paginationJSOptions(BookContentLayoutProviding const&, BookType,
        PageProgressDirection) override;
    std::shared_ptr<BEContentCleanupJSOptions> cleanupJSOptions(BookContentLayoutProviding const&, BookType) override;
    std::shared_ptr<BECFIUtilitiesJSOptions> cfiUtilityJSOptions(std::string const& assetID, uint64_t spineIndexInPackage,
        std::shared_ptr<DocumentEntityType> const& document) override;
    void reevaluatePaginationData(std::shared_ptr<DocumentEntityType> document, std::shared_ptr<OsWebView>,
        std::function<void(std::optional<PaginationError>)> completion) override;
    void fontFamiliesFailedToRegister(std::vector<std::string> const& families, OsWebView&) override;
    // No pagination data is kept: no book entity, never complete.
    std::shared_ptr<BookPaginationEntity> bookPaginationEntity() const override { return nullptr; }
    bool isPaginationComplete() const override { return false; }
    OsPublisher<bool> paginationComplete() const override;

    // Per web-view identifier, the families that failed to register.
    std::map<std::string, std::set<std::string>> const& failedFontFamilies() const { return m_failedFontFamilies; }

private:
    std::map<std::string, std::set<std::string>> m_failedFontFamilies;
    std::shared_ptr<OsCurrentValueSubject<bool>> m_paginationComplete { OsCurrentValueSubject<bool>::create(false) };
};
