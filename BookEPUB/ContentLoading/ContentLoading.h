#pragma once

#include "BookContentApplicationForegroundState.h"
#include "ContentLoadingDocument.h"
#include "OsAnyCancellable.h"
#include "OsImage.h"
#include "OsPublisher.h"
#include "OsUUID.h"
#include "RelativeValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BEStyleManaging;
class BEWebViewFactoryStylesheetSet;
class BookContentLayoutProviding;
class ContentLoader;
class ContentLoaderView;
class ContentLoaderViewReusePool;
class ContentMessageMediator;
class OsView;
class Paginating;
class StylesheetProvider;
struct BookThemeEntity;

using UIRelativePoint = RelativeValue<std::shared_ptr<OsView>, OsPoint>;
using UIRelativeRect = RelativeValue<std::shared_ptr<OsView>, OsRect>;

// One loader of one spine document, as the content layout controller drives
// it. Loaders are compared by loaderID. Main thread only; every completion
// runs once, on the main queue.
class ContentLoading {
public:
    // What a loader is made from.
    struct Services {
        std::shared_ptr<BookContentLayoutProviding> layoutProvider;
        std::shared_ptr<ContentMessageMediator> contentMediator;
        std::weak_ptr<Paginating> paginatingService;
        std::weak_ptr<StylesheetProvider> stylesheetProvider;
        std::weak_ptr<ContentLoaderViewReusePool> contentLoaderViewReusePool;
    };
    using Factory = std::function<std::shared_ptr<ContentLoading>(Services const&)>;
    enum class SelectionError { unsupportedContent, noVisibleContent, didNotSelect };

    virtual ~ContentLoading() = default;

    virtual OsUUID const& loaderID() const = 0;
    virtual std::optional<int64_t> ordinal() const = 0;
    virtual std::shared_ptr<ContentLoadingDocument const> document() const = 0;
    virtual std::shared_ptr<ContentLoaderView> contentView() const = 0;
    virtual bool contentLoaded() const = 0;
    // true once the content is shown.
    virtual OsPublisher<bool> contentLoadedPublisher() const = 0;
    // Cancelled when the loader is prepared for reuse.
    virtual std::vector<OsAnyCancellable>& cancellables() = 0;
    virtual OsPublisher<OsVoid> accessoryViewBoundsChangedPublisher() const = 0;
    virtual double peripheralAccessoryLength() const { return 38; }

    virtual void load(std::shared_ptr<ContentLoadingDocument const>, std::shared_ptr<BookContentLayoutProviding>,
        std::shared_ptr<BEWebViewFactoryStylesheetSet>, std::shared_ptr<BEStyleManaging>, ContentLoadingCompletion) = 0;
    virtual void reloadDocument(std::shared_ptr<BookContentLayoutProviding>, ContentLoadingCompletion) = 0;
    virtual void prepareForReuse() = 0;
    virtual void move(DocumentRelativePoint, std::function<void(bool)>) = 0;
    virtual void takeSnapshot(std::function<void(OsResult<OsImage>)>) = 0;
    virtual void selectText(std::string const& cfi, std::function<void(OsResult<OsRect>)>) = 0;
    virtual std::optional<UIRelativePoint> convertToUI(DocumentRelativePoint const&) = 0;
    virtual std::optional<UIRelativeRect> convertToUI(DocumentRelativeRect const&) = 0;
    virtual std::optional<DocumentRelativePoint> convertToDocument(UIRelativePoint const&) = 0;
    virtual bool hasAccessory(UIRelativePoint const&) const { return false; }
    virtual void applicationForegroundStateDidChange(BookContentApplicationForegroundState) = 0;
    virtual void apply(std::shared_ptr<BEWebViewFactoryStylesheetSet>, std::shared_ptr<BookThemeEntity const>) = 0;

    // The web content behind the loader, for requested locations. hostsWebContent
    // is false when the content view is not a web view.
    virtual bool hostsWebContent() const = 0;
    virtual std::optional<std::string> webContentURL() const = 0;
    // The first client rectangle of a CFI in web-content coordinates (zero
    // when the CFI has none), or the script error (code 5: no usable result).
    virtual void firstRect(std::string const& cfi, std::function<void(OsResult<OsRect>)>) = 0;
    // A web-content rectangle in the document's coordinates.
    virtual DocumentRelativeRect adjustToDocumentCoordinateSpace(OsRect webContentRect) const = 0;

    // Pauses every playing audio and video element of the web view, and
    // resumes exactly those it paused; nothing without a web view.
    virtual void pauseMediaContent();
    virtual void resumeMediaContent();
    // Hands an accessibility value to the web view; logs when the content
    // view is not a web view.
    virtual void updateAccessibilityValue(ContentLoadingAccessibilityKeys const&);
};

// The optional ordinals of loaders, in order, for logs ("[1, nil, 3]").
std::string ordinalsDescription(std::vector<std::shared_ptr<ContentLoading>> const&);
OsError ContentLoadingSelectionErrorMake(ContentLoading::SelectionError);

// The standard loader: a ContentLoader in a pooled web view.
class StandardContentLoading : public ContentLoading {
public:
    static std::shared_ptr<ContentLoading> make(Services const&);
    static std::shared_ptr<ContentLoading> makeSnapshotLoader(Services const&);
    explicit StandardContentLoading(std::shared_ptr<ContentLoader>);

    std::shared_ptr<ContentLoader> const& loader() const { return m_loader; }

    OsUUID const& loaderID() const override;
    std::optional<int64_t> ordinal() const override;
    std::shared_ptr<ContentLoadingDocument const> document() const override;
    std::shared_ptr<ContentLoaderView> contentView() const override;
    bool contentLoaded() const override;
    OsPublisher<bool> contentLoadedPublisher() const override;
    std::vector<OsAnyCancellable>& cancellables() override { return m_cancellables; }
    OsPublisher<OsVoid> accessoryViewBoundsChangedPublisher() const override;
    void load(std::shared_ptr<ContentLoadingDocument const>, std::shared_ptr<BookContentLayoutProviding>,
        std::shared_ptr<BEWebViewFactoryStylesheetSet>, std::shared_ptr<BEStyleManaging>, ContentLoadingCompletion) override;
    void reloadDocument(std::shared_ptr<BookContentLayoutProviding>, ContentLoadingCompletion) override;
    void prepareForReuse() override;
    void move(DocumentRelativePoint, std::function<void(bool)>) override;
    void takeSnapshot(std::function<void(OsResult<OsImage>)>) override;
    void selectText(std::string const& cfi, std::function<void(OsResult<OsRect>)>) override;
    std::optional<UIRelativePoint> convertToUI(DocumentRelativePoint const&) override;
    std::optional<UIRelativeRect> convertToUI(DocumentRelativeRect const&) override;
    std::optional<DocumentRelativePoint> convertToDocument(UIRelativePoint const&) override;
    void applicationForegroundStateDidChange(BookContentApplicationForegroundState) override;
    void apply(std::shared_ptr<BEWebViewFactoryStylesheetSet>, std::shared_ptr<BookThemeEntity const>) override;
    bool hostsWebContent() const override;
    std::optional<std::string> webContentURL() const override;
    void firstRect(std::string const& cfi, std::function<void(OsResult<OsRect>)>) override;
    DocumentRelativeRect adjustToDocumentCoordinateSpace(OsRect) const override;

private:
    std::shared_ptr<ContentLoader> m_loader;
    std::vector<OsAnyCancellable> m_cancellables;
};

// Told each time a loader reports its content loaded.
class DocumentLoadCompletionHandling {
public:
    virtual ~DocumentLoadCompletionHandling() = default;
    virtual void oneDocumentLoadCompleted() = 0;
};
