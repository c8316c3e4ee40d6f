#include "ContentLoadingDocument.h"

#include "BEWebViewGeometry.h"

#include "BECharacterSet.h"
#include "BookEntityType.h"
#include "DocumentEntityType.h"
#include "OsURL.h"

#include <sstream>

OsError ContentLoadingErrorMake(ContentLoadingError error)
{
    return OsError(ContentLoadingErrorDomain, int64_t(error), ContentLoadingErrorName(error));
}

std::optional<ContentLoadingError> ContentLoadingErrorFrom(OsError const& error)
{
    if (error.domain() != ContentLoadingErrorDomain || error.code() < 0 || error.code() > 3)
        return std::nullopt;
    return ContentLoadingError(error.code());
}

char const* ContentLoadingErrorName(ContentLoadingError error)
{
    switch (error) {
    case ContentLoadingError::missingService: return "missingService";
    case ContentLoadingError::staleResults: return "staleResults";
    case ContentLoadingError::preconditionFailure: return "preconditionFailure";
    case ContentLoadingError::loadFailed: return "loadFailed";
    }
    return "unknown";
}

std::optional<std::string> ContentLoaderDocumentURL(std::string const& assetID, std::string const& href)
{
    static BECharacterSet const allowed = BECharacterSet::allASCIIExcept("=,!$&'()*+;@?\n\"<>\t :%#");
    auto encoded = be_addingPercentEncoding(href, allowed);
    if (!encoded || assetID.empty())
        return std::nullopt;
    std::string text = "folira://" + assetID + "/" + *encoded;
    auto parsed = OsURL::parse(text);
    if (!parsed)
        return std::nullopt;
    return parsed->absoluteString();
}

std::optional<std::string> ContentLoaderDocument::url() const { return ContentLoaderDocumentURL(m_assetID, m_href); }

ContentLoaderDocument::ContentLoaderDocument(BookEntityType const& book, std::shared_ptr<DocumentEntityType> document, int64_t pageCount)
{
    m_assetID = book.assetID();
    m_href = document ? document->href() : std::string();
    m_manifestID = document ? document->manifestId() : std::string();
    m_spineIndexInPackage = book.spineIndexInPackage();
    m_ordinal = document ? document->ordinal() : 0;
    m_bookType = book.collectionType();
    m_pageProgressDirection = book.pageProgressionDirection();
    m_protocolCacheItem = book.protocolCacheItem();
    m_pageCount = pageCount;
    m_documentEntity = std::move(document);
}

std::string ContentLoadingDocument::description() const
{
    std::ostringstream text;
    text << "<ContentLoadingDocument>\n    assetID: " << assetID() << "\n    href: " << href() << "\n    manifestID: " << manifestID()
         << "\n    ordinal: " << ordinal() << "\n    pageCount: " << pageCount() << "\n    url: " << url().value_or("");
    return text.str();
}

std::string ContentLoadingDocument::shortDescription() const
{
    auto address = url().value_or("");
    auto slash = address.rfind('/');
    std::ostringstream text;
    text << "<ContentLoadingDocument ordinal: " << ordinal() << ", url: " << (slash == std::string::npos ? address : address.substr(slash + 1)) << ">";
    return text.str();
}

std::string ContentLoadingAccessibilityKeys::parameterKey() const
{
    switch (kind) {
    case Kind::currentPage: return "BEWebProcessPluginCurrentPageNumberParameterKey";
    case Kind::pageCount: return "BEWebProcessPluginPageCountParameterKey";
    case Kind::annotations: return "BEWebProcessPluginAnnotationParameterKey";
    case Kind::bookmarks: return "BEWebProcessPluginIsBookmarkedStateParameterKey";
    case Kind::operations: return "BEWebProcessPluginOperationsParameterKey";
    case Kind::pageSpread: return "BEWebProcessPluginIsSpreadAtChapterBorderKey";
    case Kind::isRTL: return "BEWebProcessPluginRTLParameterKey";
    case Kind::isPaginated: return "BEWebProcessPluginPaginatedParameterKey";
    case Kind::isTextHorizontal: return "BEWebProcessPluginIsTextHorizontalParameterKey";
    case Kind::isFixedLayout: return "BEWebProcessPluginBookLayoutParameterKey";
    case Kind::identifier: return "BEWebProcessPluginIdentifierParameterKey";
    case Kind::message: return "BEWebProcessPluginMessageParameterKey";
    }
    return {};
}

void DocumentLoadCompletionHandler::oneDocumentLoadCompleted()
{
    if (m_triggered)
        return;
    m_triggered = true;
    if (m_enableChrome)
        m_enableChrome();
}

void be_updateAccessibilityValue(OsWebView& webView, ContentLoadingAccessibilityKeys const& key)
{
    using Kind = ContentLoadingAccessibilityKeys::Kind;
    if (key.kind == Kind::identifier || key.kind == Kind::message)
        return;
    be_updateAccessibilityValue(webView, key.parameterKey(), key.value);
}
