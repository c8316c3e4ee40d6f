#pragma once

#include "BEFont.h"
#include "BEStyleManaging.h"
#include "BookContentHostEnvironmentProviding.h"
#include "BookEntity.h"
#include "BookProviding.h"
#include "BookTheme.h"
#include "BookThemeDatabaseManager.h"
#include "ContentSizeCategoryManager.h"
#include "LuminanceAnalyzing.h"
#include "OsCurrentValueSubject.h"
#include "OsManagedObjectContext.h"
#include "OsTestSupport.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A font of a fixed list.
class ThemesTestFont : public BEFont {
public:
    ThemesTestFont(std::string display, std::string family, std::optional<std::string> system = std::nullopt)
        : m_display(std::move(display)), m_family(std::move(family)), m_system(std::move(system)) { }
    std::string displayName() const override { return m_display; }
    std::string familyName() const override { return m_family; }
    std::optional<std::string> systemName() const override { return m_system; }
    bool isAvailable() const override { return state == 1; }
    bool isDownloadable() const override { return state == 2; }
    bool isDownloading() const override { return state == 3; }
    float downloadProgress() const override { return progress; }
    void download() override { ++downloads; }
    void cancelDownload() override { ++cancels; }
    int state { 1 };
    float progress { 0 };
    int downloads { 0 };
    int cancels { 0 };

private:
    std::string m_display;
    std::string m_family;
    std::optional<std::string> m_system;
};

// A style manager whose sizes grow two points a step along the ladder.
class ThemesTestStyleManager : public BEStyleManaging {
public:
    ThemesTestStyleManager()
    {
        for (auto family : { "", "Georgia", "Charter", "system-ui", "Palatino", "Avenir Next", "Helvetica" })
            m_fonts.push_back(std::make_shared<ThemesTestFont>(*family ? family : "Original", family));
    }
    std::string font() const override { return m_font; }
    void setFont(std::string const& family) override { m_font = family; }
    float fontSizeForFont(std::string const& family, std::string const& category) const override
    {
        auto const& ladder = ContentSizeCategoryManager::ladder();
        for (size_t i = 0; i < ladder.size(); ++i) {
            if (ladder[i] == category)
                return 12.0f + 2.0f * float(i) + (family == "Georgia" ? 1.0f : 0.0f);
        }
        return 1;
    }
    std::vector<std::shared_ptr<BEFont>> fonts() const override { return m_fonts; }
    std::shared_ptr<BEFont> fontForFontFamily(std::string const& family) const override
    {
        for (auto const& font : m_fonts) {
            if (font->familyName() == family)
                return font;
        }
        return nullptr;
    }
    std::vector<std::shared_ptr<BEFont>> m_fonts;
    std::string m_font;
};

class ThemesTestEnvironment : public BookContentHostEnvironmentProviding {
public:
    BookContentUserInterfaceStyle userInterfaceStyle() const override { return style->value(); }
    OsPublisher<BookContentUserInterfaceStyle> userInterfaceStylePublisher() const override { return style->eraseToAnyPublisher(); }
    bool isLowLight() const override { return lowLight->value(); }
    OsPublisher<bool> isLowLightPublisher() const override { return lowLight->eraseToAnyPublisher(); }
    std::shared_ptr<OsCurrentValueSubject<BookContentUserInterfaceStyle>> style
        = OsCurrentValueSubject<BookContentUserInterfaceStyle>::create(BookContentUserInterfaceStyle::light);
    std::shared_ptr<OsCurrentValueSubject<bool>> lowLight = OsCurrentValueSubject<bool>::create(false);
};

class ThemesTestBookProvider : public BookProviding {
public:
    explicit ThemesTestBookProvider(std::string language = "en", bool showOriginalFont = false)
    {
        BookEntity::Properties properties;
        properties.assetID = "ASSET-1";
        properties.title = "A Book";
        properties.bookLanguage = std::move(language);
        properties.showOriginalFontOption = showOriginalFont;
        m_entity = BookEntity::create(std::move(properties));
    }
    std::shared_ptr<BookEntity> bookEntity() const override { return m_entity; }
    std::shared_ptr<BookEntity> m_entity;
};

// A themes database over BookTheme.sqlite in the test's device folder.
inline std::shared_ptr<BookThemeDatabaseManager> makeThemesTestDatabase()
{
    return BookThemeDatabaseManager::create(nullptr, OsManagedObjectContext::create(OsManagedObjectContextConcurrencyType::PrivateQueue));
}

// Runs an asynchronous database call and waits for its answer.
template<class T, class Call> T waitForThemesAnswer(Call call)
{
    std::optional<T> answer;
    auto mutex = std::make_shared<std::mutex>();
    call([&, mutex](T value) {
        std::lock_guard<std::mutex> guard(*mutex);
        answer = std::move(value);
    });
    bool arrived = OsTestRunMainLoopUntil([&] {
        std::lock_guard<std::mutex> guard(*mutex);
        return answer.has_value();
    });
    EXPECT_TRUE(arrived);
    std::lock_guard<std::mutex> guard(*mutex);
    return std::move(*answer);
}
