#pragma once

#include "BookThemeTypes.h"
#include "OsCurrentValueSubject.h"
#include "OsObject.h"
#include "OsPublished.h"

#include <memory>

class BookContentHostEnvironmentProviding;
class BookThemeDatabaseManager;
class ReadingAnalyticsEventSubmitting;
class ReadingSettingsManaging;
class ReadingSettingsProviding;

// The user's appearance choice (light, dark, match the device, match the
// surroundings), shared by every open book: kept in the defaults, it decides
// whether the dark colours of a theme are in force.
class ThemeAppearanceManager : public OsObject {
public:
    static constexpr char const* FoliraAppearancePrefKey = "FoliraThemeAppearance";

    static std::shared_ptr<ThemeAppearanceManager> create();

    ThemeAppearance appearance() const { return m_appearance.value(); }
    // A different value is stored and makes the open book re-apply its theme.
    void setAppearance(ThemeAppearance);
    // The published property's publisher: every assignment, the current value first.
    OsPublisher<ThemeAppearance> appearanceChanges() const { return m_appearance.publisher(); }

    ThemeAppearance currentAppearance() const;
    void setCurrentAppearance(ThemeAppearance);
    // The current appearance first, then every different one.
    OsPublisher<ThemeAppearance> appearancePublisher() const;

    bool isDarkMode() const;

    std::weak_ptr<BookContentHostEnvironmentProviding> environmentProvider;
    std::weak_ptr<ReadingAnalyticsEventSubmitting> analyticsProvider;
    std::weak_ptr<BookThemeDatabaseManager> themeDatabaseManager;
    std::weak_ptr<ReadingSettingsProviding> readingSettingsProvider;
    std::weak_ptr<ReadingSettingsManaging> readingSettingsManager;

private:
    ThemeAppearanceManager();
    std::shared_ptr<OsCurrentValueSubject<ThemeAppearance>> appearanceSubject() const;
    void runAppearanceSideEffects();

    OsPublished<ThemeAppearance> m_appearance;
    mutable std::shared_ptr<OsCurrentValueSubject<ThemeAppearance>> m_appearanceSubject;
};

// The process-wide appearance manager, made on first use.
std::shared_ptr<ThemeAppearanceManager> themeAppearanceManager();
