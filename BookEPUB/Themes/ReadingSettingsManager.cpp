#include "ReadingSettingsManager.h"

#include "BEStyleManaging.h"
#include "BookEntity.h"
#include "BookProviding.h"
#include "BookTheme.h"
#include "BookThemeDatabaseProviding.h"
#include "BookThemeError.h"
#include "ContentSizeCategoryManager.h"
#include "CurrentThemePersistence.h"
#include "LuminanceAnalyzing.h"
#include "OsAccessibilitySettings.h"
#include "OsDispatch.h"
#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsUserDefaults.h"
#include "ReaderDefaults.h"
#include "ReadingAnalyticsEventSubmitting.h"

#include <cmath>

namespace {

OsLog const& readingSettingsManagerLog()
{
    static OsLog const log("com.kestrane.Folira.BookEPUB", "ReadingSettingsManager");
    return log;
}

}

std::string ReadingSettingsManager::ThemeSpec::description() const
{
    return "ThemeSpec(id: " + id.value_or("nil") + ", isLowLight: " + (isLowLight ? "true" : "false") + ", userInterfaceStyle: "
        + (userInterfaceStyle == BookContentUserInterfaceStyle::dark ? "dark" : "light") + ", modificationCount: "
        + std::to_string(modificationCount) + ")";
}

std::shared_ptr<ReadingSettingsManager> ReadingSettingsManager::create(Dependencies dependencies)
{
    auto manager = std::shared_ptr<ReadingSettingsManager>(new ReadingSettingsManager(std::move(dependencies)));
    manager->subscribe();
    manager->immediatePublish();
    return manager;
}

ReadingSettingsManager::ReadingSettingsManager(Dependencies dependencies)
    : m_dependencies(std::move(dependencies))
    , m_fontSizeSubject(OsCurrentValueSubject<float>::create(0))
    , m_pageTurnStyleSubject(OsCurrentValueSubject<PageTurnStyle>::create(PageTurnStyle::curl))
{
    m_pageTurnStyleSubject->send(PageTurnStyles::current());
}

ReadingSettingsManager::~ReadingSettingsManager()
{
    for (auto const& observation : m_defaultsObservations)
        observation->invalidate();
}

std::shared_ptr<OsCurrentValueSubject<BookThemeEntity>> const& ReadingSettingsManager::currentThemeSubject() const
{
    if (!m_currentThemeSubject)
        m_currentThemeSubject = OsCurrentValueSubject<BookThemeEntity>::create(fallbackTheme());
    return m_currentThemeSubject;
}

BookThemeEntity ReadingSettingsManager::fallbackTheme() const
{
    return BookThemeEntity(BookTheme::presets().front(), *m_dependencies.luminanceAnalyzer);
}

std::string ReadingSettingsManager::bookLanguage() const
{
    auto entity = m_dependencies.bookProvider ? m_dependencies.bookProvider->bookEntity() : nullptr;
    return entity ? entity->bookLanguage() : std::string();
}

OsPublisher<BookThemeEntity> ReadingSettingsManager::currentThemePublisher() const
{
    return currentThemeSubject()->eraseToAnyPublisher().removeDuplicates();
}

OsPublisher<float> ReadingSettingsManager::fontSizePublisher() const
{
    return m_fontSizeSubject->eraseToAnyPublisher().removeDuplicates([](float a, float b) { return std::fabs(a - b) < 0.001f; });
}

void ReadingSettingsManager::subscribe()
{
    // Subscriptions 1-3 and 8 live no longer than the manager; the others
    // hold it weakly.
    auto unowned = this;
    std::weak_ptr<ReadingSettingsManager> weak = sharedAs<ReadingSettingsManager>();
    auto& persistence = m_dependencies.currentThemePersistence;

    auto identifiers = persistence->publisher()->eraseToAnyPublisher();
    if (auto stored = persistence->themeIdentifier())
        identifiers = identifiers.prepend(*stored);
    m_subscribers.push_back(identifiers.sink([unowned](std::string const& identifier) {
        readingSettingsManagerLog().debug("Updating themeSpec.id to:{}", identifier);
        unowned->m_themeSpec.id = identifier;
        unowned->applyThemeSpec();
    }));

    auto& environment = m_dependencies.environmentProvider;
    m_subscribers.push_back(environment->isLowLightPublisher().sink([unowned](bool isLowLight) {
        unowned->m_themeSpec.isLowLight = isLowLight;
        unowned->applyThemeSpec();
    }));
    m_subscribers.push_back(environment->userInterfaceStylePublisher().sink([unowned](BookContentUserInterfaceStyle style) {
        unowned->m_themeSpec.userInterfaceStyle = style;
        unowned->applyThemeSpec();
    }));

    m_subscribers.push_back(m_dependencies.themeDatabaseManager->changedThemeIDsPublisher()
            .map([](BookThemeDatabaseChangedThemeIDs const& changed) {
                std::set<std::string> all = changed.inserted;
                all.insert(changed.updated.begin(), changed.updated.end());
                all.insert(changed.deleted.begin(), changed.deleted.end());
                return all;
            })
            .receiveOn(OsDispatchQueue::main())
            .sink([weak](std::set<std::string> const& changed) {
                auto self = weak.lock();
                if (!self)
                    return;
                auto current = self->currentThemeIdentifiers();
                for (auto const& identifier : changed) {
                    if (current.count(identifier)) {
                        readingSettingsManagerLog().info("Current theme: {} was modified", self->m_themeSpec.description());
                        self->m_themeSpec.modificationCount += 1;
                        self->applyThemeSpec();
                        return;
                    }
                }
            }));

    auto center = OsNotificationCenter::defaultCenter();
    m_reduceMotionObserver = OsScopedNotificationObserver(center,
        center->addObserverForName(std::string(OsAccessibilityReduceMotionStatusDidChangeNotification), nullptr, OsDispatchQueue::main(),
            [weak](OsNotification const&) {
                bool reduceMotion = OsAccessibilitySettings::isReduceMotionEnabled();
                readingSettingsManagerLog().notice("Received. isReduceMotion? {}", reduceMotion);
                if (!reduceMotion)
                    return;
                readingSettingsManagerLog().notice("Reduce motion enabled while app is alive.  Changing PageturnStyle to accomodate.");
                OsDispatchQueue::main()->async([weak] {
                    if (auto self = weak.lock())
                        self->changePageTurnStyle(PageTurnStyle::none);
                });
            }));

    auto defaults = OsUserDefaults::standardUserDefaults();
    m_defaultsObservations.push_back(defaults->addObserver(ReaderDefaults::leftTapTurnToNextKey, true,
        [weak](std::string const&, OsValue const& value, OsValue const&) {
            if (auto self = weak.lock())
                self->m_bothMarginsAdvance = value.boolValue(false);
        }));
    m_defaultsObservations.push_back(defaults->addObserver(ReaderDefaults::pageTurnStyleKey, true,
        [weak](std::string const&, OsValue const& value, OsValue const&) {
            auto self = weak.lock();
            if (!self)
                return;
            auto text = value.ifString();
            auto style = text ? PageTurnStyles::fromRawValue(*text)
                              : std::optional<PageTurnStyle>(PageTurnStyles::fallback);
            if (!style || *style == self->pageTurnStyle())
                return;
            OsDispatchQueue::main()->async([weak, style = *style] {
                if (auto self = weak.lock())
                    self->changePageTurnStyle(style);
            });
        }));

    m_subscribers.push_back(currentThemePublisher()
            .map([](BookThemeEntity const& theme) { return theme.fontFamily; })
            .removeDuplicates()
            .combineLatest(m_dependencies.contentSizeManager->contentSizeCategoryStream())
            .sink([unowned](std::tuple<std::string, std::string> const& pair) {
                auto const& [family, category] = pair;
                float size = unowned->m_dependencies.styleManager->fontSizeForFont(family, category);
                if (auto analytics = unowned->m_dependencies.analyticsProvider) {
                    analytics->submit({ ReadingAnalyticsEvent::FontChanged { family } });
                    analytics->submit({ ReadingAnalyticsEvent::TextSizeChanged { double(size) } });
                }
                unowned->m_fontSizeSubject->send(size);
            }));
}

void ReadingSettingsManager::applyThemeSpec()
{
    readingSettingsManagerLog().info("applyThemeSpec: {}", m_themeSpec.description());
    if (!m_themeSpec.id) {
        currentThemeSubject()->send(fallbackTheme());
        return;
    }
    auto spec = m_themeSpec;
    auto identifier = *spec.id;
    std::weak_ptr<ReadingSettingsManager> weak = sharedAs<ReadingSettingsManager>();
    fetchTheme(identifier, [weak, spec, identifier](OsResult<BookThemeEntity> result) {
        auto self = weak.lock();
        if (!self || !(self->m_themeSpec == spec)) {
            readingSettingsManagerLog().debug("applyThemeSpec(): Ignoring stale fetchTheme() response for id '{}'", identifier);
            return;
        }
        if (!result)
            return self->publish(self->fallbackTheme());
        if (auto analytics = self->m_dependencies.analyticsProvider)
            analytics->submit({ ReadingAnalyticsEvent::ChangedBaseTheme { std::make_shared<BookThemeEntity const>(*result) } });
        self->publish(*result);
    });
}

void ReadingSettingsManager::fetchTheme(std::string const& identifier, std::function<void(OsResult<BookThemeEntity>)> completion) const
{
    m_dependencies.themeDatabaseManager->fetchThemeEntity(identifier, true, m_dependencies.styleManager, bookLanguage(),
        m_dependencies.luminanceAnalyzer, [completion = std::move(completion)](std::optional<BookThemeEntity> theme) {
            OsDispatchQueue::main()->async([completion, theme = std::move(theme)] {
                if (theme)
                    completion(*theme);
                else
                    completion(BookThemeError::failedToFetch());
            });
        });
}

void ReadingSettingsManager::publish(BookThemeEntity const& theme)
{
    auto& styleManager = m_dependencies.styleManager;
    if (styleManager->font() != theme.fontFamily)
        styleManager->setFont(theme.fontFamily);
    if (!m_sentInitialThemeToAnalytics) {
        m_sentInitialThemeToAnalytics = true;
        if (auto analytics = m_dependencies.analyticsProvider)
            analytics->setInitial(std::nullopt, &theme, theme.fontFamily, double(fontSize()));
    }
    if (currentThemeSubject()->value() == theme)
        readingSettingsManagerLog().debug("Skipping publishing identical theme:{}", theme.description());
    else
        readingSettingsManagerLog().debug("Publishing new theme:{}", theme.description());
    currentThemeSubject()->send(theme);
}

void ReadingSettingsManager::immediatePublish()
{
    if (!m_themeSpec.id)
        return;
    if (auto theme = m_dependencies.themeDatabaseManager->fetchThemeEntity(*m_themeSpec.id, m_dependencies.styleManager, bookLanguage(),
            m_dependencies.luminanceAnalyzer))
        publish(*theme);
}

std::set<std::string> ReadingSettingsManager::currentThemeIdentifiers() const
{
    if (!m_themeSpec.id)
        return {};
    std::set<std::string> identifiers { *m_themeSpec.id };
    auto theme = currentTheme();
    if (theme.parentIdentifier == m_themeSpec.id)
        identifiers.insert(theme.identifier);
    return identifiers;
}

bool ReadingSettingsManager::canChangeCurrentThemeID(std::string const& identifier) const
{
    if (identifier == currentTheme().canonicalID())
        return false;
    return bool(m_dependencies.themeDatabaseManager->validateThemeID(identifier));
}

void ReadingSettingsManager::changeCurrentThemeID(std::string const& identifier, std::function<void(OsStatus)> completion)
{
    std::weak_ptr<ReadingSettingsManager> weak = sharedAs<ReadingSettingsManager>();
    fetchTheme(identifier, [weak, completion = std::move(completion)](OsResult<BookThemeEntity> result) {
        auto self = weak.lock();
        if (!result) {
            if (completion)
                completion(result.error());
            return;
        }
        if (self)
            self->m_dependencies.currentThemePersistence->setThemeIdentifier(result->identifier);
        if (completion)
            completion({});
    });
}

void ReadingSettingsManager::changePageTurnStyle(PageTurnStyle style)
{
    m_pageTurnStyleSubject->send(style);
    PageTurnStyles::save(style);
}
