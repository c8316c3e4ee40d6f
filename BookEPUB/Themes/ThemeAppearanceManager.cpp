#include "ThemeAppearanceManager.h"

#include "BookContentHostEnvironmentProviding.h"
#include "OsAccessibility.h"
#include "OsLog.h"
#include "OsUserDefaults.h"
#include "ReadingAnalyticsEventSubmitting.h"
#include "ReadingSettingsProviding.h"
#include "ReadingSettingsLogger.h"

std::shared_ptr<ThemeAppearanceManager> themeAppearanceManager()
{
    static std::shared_ptr<ThemeAppearanceManager> const instance = ThemeAppearanceManager::create();
    return instance;
}

std::shared_ptr<ThemeAppearanceManager> ThemeAppearanceManager::create()
{
    return std::shared_ptr<ThemeAppearanceManager>(new ThemeAppearanceManager());
}

namespace {
ThemeAppearance storedAppearance()
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    auto stored = defaults->objectForKey(ThemeAppearanceManager::FoliraAppearancePrefKey);
    if (stored.isNull())
        return ThemeAppearance::matchDevice;
    return ThemeAppearanceFromRawValue(defaults->integerForKey(ThemeAppearanceManager::FoliraAppearancePrefKey)).value_or(ThemeAppearance::matchDevice);
}
}

ThemeAppearanceManager::ThemeAppearanceManager()
    : m_appearance(storedAppearance())
{
}

std::shared_ptr<OsCurrentValueSubject<ThemeAppearance>> ThemeAppearanceManager::appearanceSubject() const
{
    if (!m_appearanceSubject)
        m_appearanceSubject = OsCurrentValueSubject<ThemeAppearance>::create(ThemeAppearance::light);
    return m_appearanceSubject;
}

void ThemeAppearanceManager::setAppearance(ThemeAppearance appearance)
{
    auto previous = m_appearance.value();
    m_appearance.set(appearance);
    if (previous == appearance)
        return;
    setCurrentAppearance(appearance);
    runAppearanceSideEffects();
}

ThemeAppearance ThemeAppearanceManager::currentAppearance() const
{
    return appearanceSubject()->value();
}

void ThemeAppearanceManager::setCurrentAppearance(ThemeAppearance appearance)
{
    auto subject = appearanceSubject();
    if (subject->value() == appearance) {
        readingSettingsLogger().debug("Skipping publishing identical appearance:{}", OsPublic(ThemeAppearanceName(appearance)));
        return;
    }
    readingSettingsLogger().debug("Publishing new appearance:{}", OsPublic(ThemeAppearanceName(appearance)));
    subject->send(appearance);
    runAppearanceSideEffects();
}

OsPublisher<ThemeAppearance> ThemeAppearanceManager::appearancePublisher() const
{
    return appearanceSubject()->eraseToAnyPublisher().removeDuplicates();
}

void ThemeAppearanceManager::runAppearanceSideEffects()
{
    auto appearance = m_appearance.value();
    OsUserDefaults::standardUserDefaults()->setInteger(int64_t(appearance), FoliraAppearancePrefKey);
    if (auto provider = readingSettingsProvider.lock()) {
        auto theme = provider->currentTheme();
        if (auto manager = readingSettingsManager.lock())
            manager->changeCurrentThemeID(theme.identifier, [](OsStatus) { });
    }
    if (auto analytics = analyticsProvider.lock())
        analytics->submit({ ReadingAnalyticsEvent::SetAutoNightEnabledState { appearance == ThemeAppearance::matchDevice } });
    OsAccessibilityPostNotification(OsAccessibilityNotification::ScreenChanged);
}

bool ThemeAppearanceManager::isDarkMode() const
{
    auto environment = environmentProvider.lock();
    if (!environment) {
        readingSettingsLogger().error("AppearanceManager has no environment provider");
        return false;
    }
    switch (m_appearance.value()) {
    case ThemeAppearance::light: return false;
    case ThemeAppearance::dark: return true;
    case ThemeAppearance::matchDevice: return environment->userInterfaceStyle() == BookContentUserInterfaceStyle::dark;
    case ThemeAppearance::matchSurroundings: return environment->isLowLight();
    }
    return false;
}
