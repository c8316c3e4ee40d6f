#pragma once

#include "BENavigationHandler.h"
#include "BEStyleManaging.h"
#include "BEWKWebView.h"
#include "BEWebProcessController.h"
#include "BEWebViewContentState.h"
#include "ContentLoaderViewReusePool.h"
#include "DocumentEntityType.h"
#include "OsCurrentValueSubject.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"
#include "ReadingSettingsProviding.h"
#include "StylesheetProvider.h"

#include <gtest/gtest.h>

#define CL_TEST_REQUIRE_DISPLAY() \
    do { \
        if (!OsWebView::isAvailable()) \
            GTEST_SKIP() << "no display for web views"; \
    } while (0)

struct CLTestDocumentEntity : DocumentEntityType {
    std::string m_href;
    int64_t m_ordinal;
    std::string m_manifestId;
    std::string m_mime { "application/xhtml+xml" };
    CLTestDocumentEntity(std::string href, int64_t ordinal) : m_href(std::move(href)), m_ordinal(ordinal), m_manifestId("item" + std::to_string(ordinal)) { }
    std::string const& href() const override { return m_href; }
    int64_t ordinal() const override { return m_ordinal; }
    std::string const& manifestId() const override { return m_manifestId; }
    int64_t fileSize() const override { return 0; }
    std::string const& mime() const override { return m_mime; }
    bool isLinear() const override { return true; }
};

// Reading settings whose theme the test changes; the publisher sends the
// current theme first and then only themes that differ.
struct CLTestReadingSettings : ReadingSettingsProviding {
    std::shared_ptr<OsCurrentValueSubject<BookThemeEntity>> theme;
    explicit CLTestReadingSettings(BookThemeEntity initial = {}) : theme(OsCurrentValueSubject<BookThemeEntity>::create(std::move(initial))) { }
    void setTheme(BookThemeEntity value) { theme->send(std::move(value)); }
    bool bothMarginsAdvance() const override { return false; }
    BookThemeEntity currentTheme() const override { return theme->value(); }
    OsPublisher<BookThemeEntity> currentThemePublisher() const override
    {
        return theme->eraseToAnyPublisher().removeDuplicates([](BookThemeEntity const& a, BookThemeEntity const& b) {
            return a.identifier == b.identifier && a.textColor == b.textColor && a.backgroundColor == b.backgroundColor
                && a.fontFamily == b.fontFamily && a.lineHeight == b.lineHeight && a.hasDarkBackground == b.hasDarkBackground;
        });
    }
    float fontSize() const override { return 1; }
    OsPublisher<float> fontSizePublisher() const override { return OsCurrentValueSubject<float>::create(1)->eraseToAnyPublisher(); }
    PageTurnStyle pageTurnStyle() const override { return PageTurnStyle::slide; }
    OsPublisher<PageTurnStyle> pageTurnStylePublisher() const override
    {
        return OsCurrentValueSubject<PageTurnStyle>::create(PageTurnStyle::slide)->eraseToAnyPublisher();
    }
};

// A stylesheet provider for a book the tests do not describe: the fallback
// theme unless one is given, the style manager's fonts, no page geometry.
inline std::shared_ptr<StylesheetProvider> clTestStylesheets(std::shared_ptr<BEStyleManaging> styleManager,
    std::shared_ptr<BookThemeEntity const> theme = nullptr)
{
    return StylesheetProvider::create(nullptr, theme ? std::make_shared<CLTestReadingSettings>(*theme) : nullptr, nullptr, nullptr,
        std::move(styleManager), nullptr);
}

inline std::shared_ptr<ContentLoaderDocument> clTestDocument(std::string const& assetID, std::string const& href, int64_t ordinal)
{
    auto document = std::make_shared<ContentLoaderDocument>();
    document->m_assetID = assetID;
    document->m_href = href;
    document->m_manifestID = "item" + std::to_string(ordinal);
    document->m_ordinal = ordinal;
    document->m_documentEntity = std::make_shared<CLTestDocumentEntity>(href, ordinal);
    return document;
}

struct CLTestStyleManager : BEStyleManaging {
    std::string family;
    explicit CLTestStyleManager(std::string f = {}) : family(std::move(f)) { }
    std::string font() const override { return family; }
    void setFont(std::string const& f) override { family = f; }
    float fontSizeForFont(std::string const&, std::string const&) const override { return 17; }
    std::vector<std::shared_ptr<BEFont>> fonts() const override { return {}; }
    std::shared_ptr<BEFont> fontForFontFamily(std::string const&) const override { return nullptr; }
};

// Holds font replies until the test answers them.
struct CLTestHeldProxy : BEWebProcessControllerProtocol {
    std::vector<std::function<void(bool)>> replies;
    void registerFontFamily(std::string const&, std::function<void(bool)> completion) override { replies.push_back(std::move(completion)); }
    void enableAXWithIdentifier(std::string const&) override { }
    void updateAXCurrentReadingStateWithMessage(std::string const&, OsDictionary const&) override { }
};

// A plain book web view with a navigation handler, as the factory would make
// it (without page scripts).
inline std::shared_ptr<BEWKWebView> clTestBuildWebView(OsSize size = { 300, 400 })
{
    auto made = BEWKWebView::create(OsRect { { 0, 0 }, size }, OsWebViewConfiguration {});
    if (!made)
        return nullptr;
    auto handler = BENavigationHandler::create(0);
    be_setNavigationHandler(**made, handler);
    (*made)->setNavigationDelegate(handler);
    be_setIdentifier(**made, (*made)->identifier());
    return *made;
}
