#include "BEDocumentLoadExternalResourcesController.h"

#include "BEResources.h"
#include "BookEPUBLocalizedString.h"
#include "BookEPUBLog.h"
#include "OsBase64.h"
#include "OsUUID.h"

#include <algorithm>
#include <cctype>

namespace {

std::string beLowerUUIDLink()
{
    auto text = OsUUID::random().uuidString();
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return "http://" + text + "/";
}

void beReplaceAllLiterally(std::string& text, std::string const& marker, std::string const& value)
{
    size_t at = 0;
    while ((at = text.find(marker, at)) != std::string::npos) {
        text.replace(at, marker.size(), value);
        at += value.size();
    }
}

} // namespace

std::shared_ptr<BEDocumentLoadExternalResourcesController> BEDocumentLoadExternalResourcesController::create()
{
    auto controller = std::shared_ptr<BEDocumentLoadExternalResourcesController>(new BEDocumentLoadExternalResourcesController);
    controller->m_linkURLForPlaceholder = beLowerUUIDLink();
    controller->m_linkURLForAuthorization = beLowerUUIDLink();
    if (auto page = controller->placeholderHTMLWithIsInteractive(true, std::nullopt))
        controller->m_dataURLForPlaceholder = "data:text/html;base64," + OsBase64Encode(std::string_view(*page));
    return controller;
}

std::string BEDocumentLoadExternalResourcesController::placeholderHTMLKey(bool isInteractive,
    std::optional<std::string> const& themeClassName)
{
    return "isInteractive:" + std::string(isInteractive ? "1" : "0") + "::themeClassName:" + themeClassName.value_or("(null)") + ":";
}

std::optional<std::string> BEDocumentLoadExternalResourcesController::templateStringForPlaceholder()
{
    if (!m_placeholderHTMLTemplate) {
        auto text = BEResourceText(templateFileName);
        if (!text) {
            BookEPUBLog().error("Failed to load external resources placeholder template {{}} -- {}", OsPublic(templateFileName),
                OsPublic("no such resource"));
            return std::nullopt;
        }
        m_placeholderHTMLTemplate = std::move(text);
    }
    return m_placeholderHTMLTemplate;
}

std::optional<std::string> BEDocumentLoadExternalResourcesController::preparePlaceholderHTML(bool isInteractive,
    std::optional<std::string> const& themeClassName)
{
    auto page = templateStringForPlaceholder();
    if (!page)
        return std::nullopt;
    beReplaceAllLiterally(*page, "<!-- @@DOCUMENT_CLASS@@ -->", themeClassName.value_or("iframe-epub-white"));
    beReplaceAllLiterally(*page, "<!-- @@BUTTON_DISABLED_CLASS@@ -->", isInteractive ? "" : "ButtonDisabled");
    beReplaceAllLiterally(*page, "<!-- @@AUTHORIZATION_URL@@ -->", m_linkURLForAuthorization);
    beReplaceAllLiterally(*page, "<!-- @@BUTTON_BODY_TEXT@@ -->", bookEPUBLocalizedString("Online Book Content", ""));
    beReplaceAllLiterally(*page, "<!-- @@BUTTON_CAPTION_TEXT@@ -->", bookEPUBLocalizedString("Tap to View\u2026", ""));
    return page;
}

std::optional<std::string> BEDocumentLoadExternalResourcesController::placeholderHTMLWithIsInteractive(bool isInteractive,
    std::optional<std::string> const& themeClassName)
{
    auto key = placeholderHTMLKey(isInteractive, themeClassName);
    if (auto found = m_placeholderHTMLs.find(key); found != m_placeholderHTMLs.end())
        return found->second;
    auto page = preparePlaceholderHTML(isInteractive, themeClassName);
    if (page)
        m_placeholderHTMLs[key] = *page;
    return page;
}
