#pragma once

#include "BookContentHostEnvironmentProviding.h"
#include "OsAnyCancellable.h"
#include "OsCurrentValueSubject.h"
#include "OsObject.h"
#include "OsScopedNotificationObserver.h"
#include "OsUserDefaultsObservation.h"
#include "ReadingSettingsProviding.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class BEStyleManaging;
class BookProviding;
class BookThemeDatabaseManaging;
class ContentSizeCategoryManaging;
class CurrentThemePersisting;
class LuminanceAnalyzing;
class ReadingAnalyticsEventSubmitting;

// The reading settings of one open book: it follows the current theme
// identifier, the light or dark appearance, the low-light state and changes
// of the stored theme, fetches the theme for each such state and publishes
// it; it derives the font size from the theme's font and the text-size
// category and follows the stored page-turn style. Main thread only.
class ReadingSettingsManager : public OsObject, public ReadingSettingsManaging {
public:
    struct Dependencies {
        std::shared_ptr<BookProviding> bookProvider;
        std::shared_ptr<CurrentThemePersisting> currentThemePersistence;
        std::shared_ptr<ContentSizeCategoryManaging> contentSizeManager;
        std::shared_ptr<BookThemeDatabaseManaging> themeDatabaseManager;
        std::shared_ptr<BEStyleManaging> styleManager;
        std::shared_ptr<BookContentHostEnvironmentProviding> environmentProvider;
        std::shared_ptr<LuminanceAnalyzing const> luminanceAnalyzer;
        std::shared_ptr<ReadingAnalyticsEventSubmitting> analyticsProvider; // may be empty
    };
    static std::shared_ptr<ReadingSettingsManager> create(Dependencies);
    ~ReadingSettingsManager() override;

    bool bothMarginsAdvance() const override { return m_bothMarginsAdvance; }
    BookThemeEntity currentTheme() const override { return currentThemeSubject()->value(); }
    // Runs the publish step with the theme.
    void setCurrentTheme(BookThemeEntity const& theme) { publish(theme); }
    OsPublisher<BookThemeEntity> currentThemePublisher() const override;
    float fontSize() const override { return m_fontSizeSubject->value(); }
    OsPublisher<float> fontSizePublisher() const override;
    PageTurnStyle pageTurnStyle() const override { return m_pageTurnStyleSubject->value(); }
    OsPublisher<PageTurnStyle> pageTurnStylePublisher() const override { return m_pageTurnStyleSubject->eraseToAnyPublisher(); }

    bool canChangeCurrentThemeID(std::string const& identifier) const override;
    void changeCurrentThemeID(std::string const& identifier, std::function<void(OsStatus)> completion) override;
    void changePageTurnStyle(PageTurnStyle) override;

    // The theme for an identifier with the user's override preferred; the
    // completion runs on the main queue (failedToFetch when there is none).
    void fetchTheme(std::string const& identifier, std::function<void(OsResult<BookThemeEntity>)> completion) const;

    struct ThemeSpec {
        std::optional<std::string> id;
        bool isLowLight { false };
        BookContentUserInterfaceStyle userInterfaceStyle { BookContentUserInterfaceStyle::light };
        int64_t modificationCount { 0 };
        bool operator==(ThemeSpec const&) const = default;
        std::string description() const;
    };
    ThemeSpec const& themeSpec() const { return m_themeSpec; }

private:
    explicit ReadingSettingsManager(Dependencies);
    void subscribe();
    void applyThemeSpec();
    void publish(BookThemeEntity const&);
    void immediatePublish();
    std::set<std::string> currentThemeIdentifiers() const;
    BookThemeEntity fallbackTheme() const;
    std::string bookLanguage() const;
    std::shared_ptr<OsCurrentValueSubject<BookThemeEntity>> const& currentThemeSubject() const;

    bool m_bothMarginsAdvance { false };
    Dependencies m_dependencies;
    std::vector<OsAnyCancellable> m_subscribers;
    std::vector<OsUserDefaultsObservationRef> m_defaultsObservations;
    OsScopedNotificationObserver m_reduceMotionObserver;
    ThemeSpec m_themeSpec;
    bool m_sentInitialThemeToAnalytics { false };
    mutable std::shared_ptr<OsCurrentValueSubject<BookThemeEntity>> m_currentThemeSubject;
    std::shared_ptr<OsCurrentValueSubject<float>> m_fontSizeSubject;
    std::shared_ptr<OsCurrentValueSubject<PageTurnStyle>> m_pageTurnStyleSubject;
};
