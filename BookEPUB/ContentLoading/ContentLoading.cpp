#include "ContentLoading.h"

#include "BEJavascriptProvider.h"
#include "ContentLoader.h"
#include "ContentLoaderView.h"
#include "OsLog.h"
#include "OsWebView.h"

std::string ordinalsDescription(std::vector<std::shared_ptr<ContentLoading>> const& loaders)
{
    std::string text = "[";
    for (size_t i = 0; i < loaders.size(); ++i) {
        if (i)
            text += ", ";
        auto ordinal = loaders[i] ? loaders[i]->ordinal() : std::nullopt;
        text += ordinal ? std::to_string(*ordinal) : "nil";
    }
    return text + "]";
}

namespace {

std::shared_ptr<OsWebView> contentLoadingWebView(ContentLoading const& loading)
{
    auto view = loading.contentView();
    return view ? view->webView() : nullptr;
}

// Media the host paused carry a mark, so that resuming never starts media
// the reader paused by hand.
constexpr char const* contentLoadingPauseMediaScript
    = "document.querySelectorAll('audio, video').forEach(function (media) {"
      " if (!media.paused) { media.setAttribute('data-folira-host-paused', ''); media.pause(); } });";
constexpr char const* contentLoadingResumeMediaScript
    = "document.querySelectorAll('[data-folira-host-paused]').forEach(function (media) {"
      " media.removeAttribute('data-folira-host-paused'); var played = media.play(); if (played && played.catch) played.catch(function () {}); });";

} // namespace

void ContentLoading::pauseMediaContent()
{
    if (auto webView = contentLoadingWebView(*this))
        webView->evaluateJavaScript(contentLoadingPauseMediaScript, BEEngineContentWorld(), {});
}

void ContentLoading::resumeMediaContent()
{
    if (auto webView = contentLoadingWebView(*this))
        webView->evaluateJavaScript(contentLoadingResumeMediaScript, BEEngineContentWorld(), {});
}

void ContentLoading::updateAccessibilityValue(ContentLoadingAccessibilityKeys const& keys)
{
    auto webView = contentLoadingWebView(*this);
    if (!webView) {
        static OsLog const log("com.kestrane.Folira.YQT", "ContentLoading");
        log.info("Failed to get contentView as? OsWebView -- unable to value `{}`", keys.parameterKey());
        return;
    }
    be_updateAccessibilityValue(*webView, keys);
}

OsError ContentLoadingSelectionErrorMake(ContentLoading::SelectionError error)
{
    static char const* const names[] = { "unsupportedContent", "noVisibleContent", "didNotSelect" };
    return OsError("ContentLoader.SelectionError", int64_t(error), names[int(error)]);
}

std::shared_ptr<ContentLoading> StandardContentLoading::make(Services const& services)
{
    auto loader = ContentLoader::create(services.layoutProvider, services.paginatingService, services.stylesheetProvider,
        services.contentLoaderViewReusePool);
    loader->setContentMediator(services.contentMediator);
    return std::make_shared<StandardContentLoading>(std::move(loader));
}

std::shared_ptr<ContentLoading> StandardContentLoading::makeSnapshotLoader(Services const& services)
{
    return std::make_shared<StandardContentLoading>(SnapshotContentLoader::create(services.layoutProvider, services.paginatingService,
        services.stylesheetProvider, services.contentLoaderViewReusePool));
}

StandardContentLoading::StandardContentLoading(std::shared_ptr<ContentLoader> loader) : m_loader(std::move(loader)) { }

OsUUID const& StandardContentLoading::loaderID() const { return m_loader->loaderID(); }
std::optional<int64_t> StandardContentLoading::ordinal() const { return m_loader->ordinal(); }
std::shared_ptr<ContentLoadingDocument const> StandardContentLoading::document() const { return m_loader->document(); }
std::shared_ptr<ContentLoaderView> StandardContentLoading::contentView() const { return m_loader->contentView(); }
bool StandardContentLoading::contentLoaded() const { return m_loader->contentLoaded(); }

OsPublisher<bool> StandardContentLoading::contentLoadedPublisher() const
{
    return m_loader->contentLoadedSubject()->eraseToAnyPublisher();
}

OsPublisher<OsVoid> StandardContentLoading::accessoryViewBoundsChangedPublisher() const
{
    // The standard loader lays its accessory views out with its content and
    // reports no separate bounds changes.
    return OsPublisher<OsVoid>();
}

void StandardContentLoading::load(std::shared_ptr<ContentLoadingDocument const> document, std::shared_ptr<BookContentLayoutProviding> layout,
    std::shared_ptr<BEWebViewFactoryStylesheetSet> stylesheets, std::shared_ptr<BEStyleManaging> styleManager, ContentLoadingCompletion completion)
{
    m_loader->load(std::move(document), std::move(layout), std::move(stylesheets), std::move(styleManager), std::move(completion));
}

void StandardContentLoading::reloadDocument(std::shared_ptr<BookContentLayoutProviding> layout, ContentLoadingCompletion completion)
{
    m_loader->reloadDocument(std::move(layout), std::move(completion));
}

void StandardContentLoading::prepareForReuse()
{
    auto cancellables = std::move(m_cancellables);
    m_cancellables.clear();
    for (auto const& cancellable : cancellables)
        cancellable.cancel();
    m_loader->prepareForReuse();
}

void StandardContentLoading::move(DocumentRelativePoint to, std::function<void(bool)> completion)
{
    m_loader->move(to, std::move(completion));
}

void StandardContentLoading::takeSnapshot(std::function<void(OsResult<OsImage>)> completion)
{
    m_loader->takeSnapshot(std::move(completion));
}

void StandardContentLoading::selectText(std::string const&, std::function<void(OsResult<OsRect>)> completion)
{
    // The standard loader offers no selection by CFI yet.
    completion(OsResult<OsRect>(ContentLoadingSelectionErrorMake(SelectionError::unsupportedContent)));
}

std::optional<UIRelativePoint> StandardContentLoading::convertToUI(DocumentRelativePoint const& point)
{
    return m_loader->convertToUI(point);
}

std::optional<UIRelativeRect> StandardContentLoading::convertToUI(DocumentRelativeRect const& rect)
{
    auto origin = m_loader->convertToUI(rect.originCorner());
    auto far = m_loader->convertToUI(rect.farCorner());
    if (!origin || !far)
        return std::nullopt;
    return UIRelativeRect { origin->base, OsRect { origin->value, { far->value.x - origin->value.x, far->value.y - origin->value.y } } };
}

std::optional<DocumentRelativePoint> StandardContentLoading::convertToDocument(UIRelativePoint const& point)
{
    return m_loader->convertToDocument(point);
}

void StandardContentLoading::applicationForegroundStateDidChange(BookContentApplicationForegroundState state)
{
    m_loader->applicationForegroundStateDidChange(state);
}

void StandardContentLoading::apply(std::shared_ptr<BEWebViewFactoryStylesheetSet> stylesheets, std::shared_ptr<BookThemeEntity const> theme)
{
    m_loader->apply(std::move(stylesheets), std::move(theme));
}

bool StandardContentLoading::hostsWebContent() const
{
    auto view = m_loader->contentView();
    return view && view->webView();
}

std::optional<std::string> StandardContentLoading::webContentURL() const
{
    auto view = m_loader->contentView();
    auto webView = view ? view->webView() : nullptr;
    if (!webView)
        return std::nullopt;
    auto url = webView->url();
    if (url.empty())
        return std::nullopt;
    return url;
}

void StandardContentLoading::firstRect(std::string const& cfi, std::function<void(OsResult<OsRect>)> completion)
{
    auto view = m_loader->contentView();
    auto webView = view ? view->webView() : nullptr;
    if (!webView)
        return completion(OsResult<OsRect>(OsWebMakeError(OsWebError::WebViewInvalidated, "No web view")));
    // The CFI travels as an argument: it comes from book markup and is never
    // pasted into script source.
    OsDictionary arguments;
    arguments.set("cfi", OsValue(cfi));
    webView->callAsyncJavaScript("var u = window.__folira_cfi_utilities; if (!u) return null;"
                                 " var rects = u.getClientRectsForCFI(cfi); if (!rects) return null;"
                                 " if (!rects.length) return [0, 0, 0, 0];"
                                 " var r = rects[0]; return [r.left, r.top, r.width, r.height];",
        arguments, BEEngineContentWorld(), [completion = std::move(completion)](OsWebEvaluationResult result) {
            auto value = OsWebRequireNonNullResult(std::move(result));
            if (!value)
                return completion(OsResult<OsRect>(value.error()));
            auto array = value->ifArray();
            if (!array || array->size() != 4)
                return completion(OsResult<OsRect>(OsWebMakeError(OsWebError::JavaScriptResultTypeIsUnsupported, "Not a rectangle")));
            double numbers[4];
            for (size_t i = 0; i < 4; ++i) {
                auto number = OsWebFiniteNumber((*array)[i]);
                if (!number)
                    return completion(OsResult<OsRect>(number.error()));
                numbers[i] = *number;
            }
            completion(OsRect { numbers[0], numbers[1], numbers[2], numbers[3] });
        });
}

DocumentRelativeRect StandardContentLoading::adjustToDocumentCoordinateSpace(OsRect rect) const
{
    // The paginated document lays its pages out in web-content coordinates,
    // so the two spaces coincide.
    auto document = m_loader->document();
    return { DocumentEntityID(document ? document->ordinal() : 0), rect };
}
