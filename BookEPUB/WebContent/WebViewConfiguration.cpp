#include "WebViewConfiguration.h"

#include "BECFIUtilitiesJSOptions.h"
#include "BEContentCleanupJSOptions.h"
#include "BEStyleManaging.h"
#include "BEWKWebView.h"
#include "BEWebViewContentState.h"
#include "BEWebViewFactoryPaginationOptions.h"
#include "BEWebViewFactoryStylesheetSet.h"
#include "BEWebViewUpdateScripts.h"
#include "BookEPUBLog.h"
#include "OsWebView.h"

#include <sstream>

void WebViewConfiguration::apply(OsWebView& webView, bool afterLoad, std::function<void()> completion) const
{
    if (paginationOptions)
        paginationOptions->applyToWebView(webView);
    if (stylesheetSet)
        stylesheetSet->applyToWebView(webView);
    std::string family = styleManager ? styleManager->font() : std::string();
    BookEPUBLog().info("#fontFamily '{}' #fontReg attempting to configure font", OsPublic(family));
    std::weak_ptr<OsWebView> weakView = webView.sharedAs<OsWebView>();
    auto configuration = *this;
    be_configureFontWithStyleManager(webView, styleManager,
        [weakView, configuration, afterLoad, family, completion = std::move(completion)](BEWKFontRegistrationResult result) {
            BookEPUBLog().info("#fontFamily '{}' #fontReg success:{}", OsPublic(family), result);
            if (result == BEWKFontRegistrationResultSuperseded) {
                // A later configuration runs the scripts; this one still ends.
                BookEPUBLog().info("Skipping completion for applying configuration.");
                if (completion)
                    completion();
                return;
            }
            auto view = weakView.lock();
            if (!view) {
                if (completion)
                    completion();
                return;
            }
            auto const& options = configuration.paginationOptions;
            be_state(*view).isHorizontalScroll = options && options->isHorizontalScroll();
            auto url = view->url();
            if (url.empty() || url == "about:blank") {
                BookEPUBLog().info("Attempt to apply #fontReg configuration to webView with url ({}) -- skipping JS execution",
                    OsPublic(url.empty() ? std::string("nil") : url));
                if (completion)
                    completion();
                return;
            }
            auto scripts = BEWebViewUpdateScripts(configuration, afterLoad);
            be_evaluateJavaScript(*view, scripts, false, [completion](std::optional<OsDictionary>) {
                if (completion)
                    completion();
            });
        });
}

std::string WebViewConfiguration::description() const
{
    std::ostringstream text;
    text << "<WebViewConfiguration> size: {" << size.width << ", " << size.height << "} paginationOptions: ";
    if (paginationOptions)
        text << paginationOptions->jsonRepresentation().value_or("{}");
    else
        text << "(null)";
    text << " cfiOptions: " << (cfiOptions ? "present" : "(null)");
    return text.str();
}
