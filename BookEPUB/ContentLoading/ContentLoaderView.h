#pragma once

#include "BEContentBlockingRule.h"
#include "BEWKWebView.h"
#include "DocumentEntityID.h"
#include "OsGeometry.h"
#include "OsColor.h"
#include "RelativeValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class BEStyleManaging;
class BENavigationHandlerDelegate;
class BookContentLayoutProviding;
class OsView;
class OsWebView;
struct BookThemeEntity;

// A view that shows one spine document for a content view host: a book web
// view, or the placeholder that stands in while none is ready. Loaders, hosts
// and the reuse pool handle views only through this interface; one object
// stands for one view for the view's whole life.
class ContentLoaderView {
public:
    virtual ~ContentLoaderView() = default;

    virtual std::shared_ptr<OsView> view() const = 0;
    // The web view when this is one.
    virtual std::shared_ptr<OsWebView> webView() const { return nullptr; }

    virtual double zoomScale() const { return 1; }
    virtual void setZoomScale(double) { }
    virtual bool availableForReuse() const { return true; }
    virtual void setAvailableForReuse(bool) { }
    virtual std::optional<OsSize> be_estimatedContentSize() const { return std::nullopt; }
    // The size of the content the view scrolls over inside itself.
    virtual OsSize scrollContentSize() const { return be_estimatedContentSize().value_or(OsSize {}); }
    virtual std::optional<OsPoint> be_desiredContentOffset() const { return std::nullopt; }
    virtual void setBe_desiredContentOffset(std::optional<OsPoint>) { }
    virtual std::string identifier() const { return {}; }
    virtual std::optional<std::string> be_configurationKey() const { return std::nullopt; }
    virtual void setBe_configurationKey(std::optional<std::string>) { }
    virtual std::optional<std::string> url() const { return std::nullopt; }

    virtual void setDelegate(std::shared_ptr<BENavigationHandlerDelegate> const&) { }
    // The added view overhangs this one by `length` on every side.
    virtual void addPeripheralView(std::shared_ptr<OsView> const&, double length);
    virtual void removePeripheralView(std::shared_ptr<OsView> const&);

    // Resets the view for another document; `ready` is false when the reset
    // could not finish (the view should not be handed out again).
    virtual void prepareForReuse(std::function<void(bool ready)> completion) { completion(true); }
    virtual void preparingForReuse() { }
    virtual void processingContentViewForHost() { }
    virtual void fontRegistrationCompleted(bool) { }
    virtual void returningContentViewToPool() { }
    virtual void discardingContentView() { }
    virtual bool fontRegistered(std::optional<std::string> const& font) const { return true; }
    virtual void registerFont(std::shared_ptr<BEStyleManaging> const&, std::function<void(BEWKFontRegistrationResult)> completion)
    {
        completion(BEWKFontRegistrationResultRegistered);
    }
    virtual void setContentOffset(OsPoint, bool bypassingJS) { }
    virtual void updateStyle(BookThemeEntity const&) { }
    virtual void update(BEContentBlockingRule) { }

    RelativeValue<DocumentEntityID, OsRect> convertContentRect(OsRect, DocumentEntityID);
    RelativeValue<DocumentEntityID, OsPoint> convertContentPoint(OsPoint, DocumentEntityID);

    virtual std::string shortDescription() const;
    virtual void closeAllMenus() { }
    virtual void closeTextEditingMenu() { }

    // Only sets the frame: origin, the layout's content size.
    void apply(BookContentLayoutProviding const&);
};

// The interface of a web view: one object per live web view, holding it
// strongly (a host that holds the interface keeps the web view).
class ContentLoaderWebView : public ContentLoaderView, public std::enable_shared_from_this<ContentLoaderWebView> {
public:
    // A reset that has not finished after this long gives up (no navigation
    // handler, or work on the view that never ends).
    static constexpr double resetTimeoutSeconds = 15.0;

    static std::shared_ptr<ContentLoaderWebView> forWebView(std::shared_ptr<OsWebView> const&);

    std::shared_ptr<OsView> view() const override;
    std::shared_ptr<OsWebView> webView() const override { return m_webView; }

    double zoomScale() const override;
    void setZoomScale(double) override;
    bool availableForReuse() const override;
    void setAvailableForReuse(bool) override;
    std::optional<OsSize> be_estimatedContentSize() const override;
    std::optional<OsPoint> be_desiredContentOffset() const override;
    void setBe_desiredContentOffset(std::optional<OsPoint>) override;
    std::string identifier() const override;
    std::optional<std::string> be_configurationKey() const override;
    void setBe_configurationKey(std::optional<std::string>) override;
    std::optional<std::string> url() const override;
    void setDelegate(std::shared_ptr<BENavigationHandlerDelegate> const&) override;
    void prepareForReuse(std::function<void(bool ready)> completion) override;
    void preparingForReuse() override;
    void processingContentViewForHost() override;
    void fontRegistrationCompleted(bool) override;
    void returningContentViewToPool() override;
    void discardingContentView() override;
    bool fontRegistered(std::optional<std::string> const& font) const override;
    void registerFont(std::shared_ptr<BEStyleManaging> const&, std::function<void(BEWKFontRegistrationResult)> completion) override;
    void setContentOffset(OsPoint, bool bypassingJS) override;
    OsSize scrollContentSize() const override;
    void updateStyle(BookThemeEntity const&) override;
    void update(BEContentBlockingRule) override;
    std::string shortDescription() const override;

    // The tint the page is drawn with (none for dark themes).
    std::optional<OsColor> const& tintColor() const { return m_tintColor; }

private:
    explicit ContentLoaderWebView(std::shared_ptr<OsWebView> webView) : m_webView(std::move(webView)) { }
    void finishReset(std::shared_ptr<struct ContentLoaderWebViewReset> const&, bool ready);

    std::shared_ptr<OsWebView> m_webView;
    std::optional<OsColor> m_tintColor;
};
