#pragma once

#include "OsWebView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class BEStyleManaging;
class BEWebProcessControllerProtocol;
class OsTimer;

// 0 failed, 1 registered (also when there was nothing to register),
// 2 superseded by a later request.
using BEWKFontRegistrationResult = uint32_t;
inline constexpr BEWKFontRegistrationResult BEWKFontRegistrationResultFailed = 0;
inline constexpr BEWKFontRegistrationResult BEWKFontRegistrationResultRegistered = 1;
inline constexpr BEWKFontRegistrationResult BEWKFontRegistrationResultSuperseded = 2;

// A load held back while loading is suspended.
struct BEWKWebViewPendingLoad {
    std::string url;
    // A load of bytes (a simulated response for the URL) when present.
    std::optional<OsData> data;
    std::string mimeType;
    std::string encoding;
};

// The web view in which the reader engine shows and paginates book
// documents: loads can be held back while rules are installed, loads that
// would bypass the book scheme are refused, the reading font is registered
// one request at a time, and edit actions are limited to speech.
class BEWKWebView : public OsWebView {
public:
    // A reply of the web content process that does not come within this
    // time counts as a failed registration, so one lost reply cannot block
    // every later registration of the view.
    static constexpr double fontRegistrationTimeoutSeconds = 4.0;

    static OsResult<std::shared_ptr<BEWKWebView>> create(OsRect frame, OsWebViewConfiguration);
    ~BEWKWebView() override;
    std::string className() const override { return "BEWKWebView"; }

    bool be_finishedInit() const { return m_finishedInit; }

    // Suspension: while the count is above zero every load becomes the one
    // pending load (a newer one replaces it); resuming to zero sends it.
    void be_suspendLoading();
    void be_resumeLoading();
    bool be_isLoadingSuspended() const { return m_suspendCount > 0; }
    int64_t be_suspendCount() const { return m_suspendCount; }
    std::optional<BEWKWebViewPendingLoad> const& be_pendingRequest() const { return m_pendingRequest; }

    void loadURL(std::string const& url) override;
    // Loads bytes as the response for baseURL (held back while suspended).
    void loadData(OsData const& data, std::string const& mimeType, std::string const& encoding, std::string const& baseURL) override;
    // Refused: they would bypass the book's URL scheme. Throws std::logic_error.
    void loadHTMLString(std::string const& html, std::string const& baseURL) override;
    OsStatus loadFileURL(std::string const& fileURL, std::string const& readAccessFolder) override;

    // Font registration.
    void be_configureFontWithStyleManager(std::shared_ptr<BEStyleManaging> const&,
        std::function<void(BEWKFontRegistrationResult)> completion);
    void be_processPendingFontRegistration();
    bool be_isFontRegistered(std::string const& family) const { return m_registeredFonts.contains(family); }
    bool attemptingFontRegistration() const { return m_attemptingFontRegistration; }
    std::set<std::string> const& registeredFonts() const { return m_registeredFonts; }

    // The code beside the web content process (made on first use).
    std::shared_ptr<BEWebProcessControllerProtocol> processPluginProxy();
    void setWebProcessPluginProxy(std::shared_ptr<BEWebProcessControllerProtocol>);

    void be_enableAX();
    void be_updateAXCurrentReadingStateWithMessage(std::string const& message, OsDictionary const& value);

    // Only the speech actions may run on book text.
    bool canPerformAction(std::string const& action) const;

    // The viewport every reflowable book page gets.
    virtual OsDictionary be_viewportArguments() const;

    // Which part of the content to render: around a paginated page, the pages
    // before and after it with their gutters.
    OsRect be_visibleContentRect(OsRect base, OsSize contentSize) const;

    // Applies a requested content offset once the page has laid out (the
    // navigation handler calls it when a load completes).
    void be_forceInitialContentOffset();

protected:
    BEWKWebView() = default;
    // Sets a subclass's view up as a book web view.
    static OsStatus setUpBookWebView(std::shared_ptr<BEWKWebView> const&, OsRect frame, OsWebViewConfiguration);

private:
    void sendPendingLoad();
    void registerFontFamily(std::shared_ptr<BEStyleManaging> const&, std::function<void(BEWKFontRegistrationResult)> completion);

    struct PendingFontRegistration {
        std::shared_ptr<BEStyleManaging> styleManager;
        std::function<void(BEWKFontRegistrationResult)> fontRegistrationHandler;
    };

    bool m_finishedInit { false };
    bool m_attemptingFontRegistration { false };
    std::optional<BEWKWebViewPendingLoad> m_pendingRequest;
    int64_t m_suspendCount { 0 };
    std::set<std::string> m_registeredFonts;
    std::set<std::string> m_fontsAttemptingRegistration;
    std::vector<PendingFontRegistration> m_pendingFontRegistrationHandlers;
    std::shared_ptr<BEWebProcessControllerProtocol> m_webProcessPluginProxy;
};

// For any web view: book web views register the font; other views answer
// failed at once (they have no registration).
void be_configureFontWithStyleManager(OsWebView&, std::shared_ptr<BEStyleManaging> const&,
    std::function<void(BEWKFontRegistrationResult)> completion);
bool be_isFontRegistered(OsWebView&, std::string const& family);
