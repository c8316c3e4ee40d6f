#pragma once

#include "BEBookLayoutMode.h"
#include "BookThemeEntity.h"
#include "OsAnyCancellable.h"
#include "OsObject.h"
#include "PageProgressDirection.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BEStyleManaging;
class BookLayoutModeManaging;
class BookProviding;
class BookThemeDatabaseManaging;
class CurrentThemePersisting;
class LocationProviding;
class Paginating;

// The four notices of the reading-settings sheet's data.
class ReadingSettingsDataManagerDelegate {
public:
    virtual ~ReadingSettingsDataManagerDelegate() = default;
    virtual void layoutModeDidChange(BEBookLayoutMode) = 0;
    virtual void currentThemeIDDidChange(std::string const&) = 0;
    virtual void themesDidChange() = 0;
    virtual void verticalTextDidChange(bool) = 0;
};
using ReadingSettingsInteractorDelegate = ReadingSettingsDataManagerDelegate;

using ThemeRecordsCompletion = std::function<void(std::vector<std::shared_ptr<BookThemeMutableEntity>>)>;

class ReadingSettingsDataManaging {
public:
    virtual ~ReadingSettingsDataManaging() = default;
    virtual void setDelegate(std::weak_ptr<ReadingSettingsDataManagerDelegate>) = 0;
    virtual std::string bookLanguage() const = 0;
    virtual std::optional<std::string> currentThemeID() const = 0;
    virtual void setCurrentThemeID(std::optional<std::string> const&) = 0;
    virtual BEBookLayoutMode layoutMode() const = 0;
    virtual PageProgressDirection pageProgressionDirection() const = 0;
    virtual bool isVerticalText() const = 0;
    // A failure gives an empty list; nothing when the data manager went away.
    virtual void fetchThemes(bool hasParent, bool preferOverrides, ThemeRecordsCompletion) = 0;
    virtual void deleteTheme(std::string const& identifier) = 0;
    virtual void updateLayoutMode(BEBookLayoutMode) = 0;
};

// The only layer of the reading-settings sheet that touches data: the book,
// the stored current theme, the themes database, the layout mode, the
// pagination and the current location.
class ReadingSettingsDataManager : public OsObject, public ReadingSettingsDataManaging {
public:
    struct Dependencies {
        std::shared_ptr<BookProviding> bookProvider;
        std::shared_ptr<Paginating> paginationService;
        std::shared_ptr<LocationProviding> locationProvider;
        std::shared_ptr<CurrentThemePersisting> currentThemePersistence;
        std::shared_ptr<BookThemeDatabaseManaging> themeDatabaseManager;
        std::shared_ptr<BookLayoutModeManaging> layoutModeManager;
        std::shared_ptr<BEStyleManaging> styleManager;
    };
    static std::shared_ptr<ReadingSettingsDataManager> create(Dependencies);

    void setDelegate(std::weak_ptr<ReadingSettingsDataManagerDelegate> delegate) override { m_delegate = std::move(delegate); }
    std::string bookLanguage() const override;
    std::optional<std::string> currentThemeID() const override;
    void setCurrentThemeID(std::optional<std::string> const&) override;
    BEBookLayoutMode layoutMode() const override;
    PageProgressDirection pageProgressionDirection() const override;
    bool isVerticalText() const override;
    void fetchThemes(bool hasParent, bool preferOverrides, ThemeRecordsCompletion) override;
    void deleteTheme(std::string const& identifier) override;
    void updateLayoutMode(BEBookLayoutMode) override;

private:
    explicit ReadingSettingsDataManager(Dependencies dependencies) : m_dependencies(std::move(dependencies)) { }
    void subscribe();
    void checkVerticalText();
    std::weak_ptr<ReadingSettingsDataManagerDelegate> m_delegate;
    Dependencies m_dependencies;
    std::vector<OsAnyCancellable> m_subscribers;
};

class ReadingSettingsInteracting {
public:
    virtual ~ReadingSettingsInteracting() = default;
    virtual void setDelegate(std::weak_ptr<ReadingSettingsInteractorDelegate>) = 0;
    virtual std::string bookLanguage() const = 0;
    virtual bool isVerticalText() const = 0;
    virtual bool isRTL() const = 0;
    // Stores the theme's canonical identifier as the current one.
    virtual void selectTheme(BookThemeEntity const&) = 0;
    // For an override: the preset becomes current and the override is deleted.
    virtual void resetTheme(BookThemeEntity const&) = 0;
    virtual std::optional<std::string> currentThemeID() const = 0;
    // The presets, each replaced by its override when there is one.
    virtual void fetchThemes(ThemeRecordsCompletion) = 0;
    virtual void updateLayoutMode(BEBookLayoutMode) = 0;
};

class ReadingSettingsInteractor : public OsObject, public ReadingSettingsInteracting, public ReadingSettingsDataManagerDelegate {
public:
    static std::shared_ptr<ReadingSettingsInteractor> create(std::shared_ptr<ReadingSettingsDataManaging> dataManager);

    void setDelegate(std::weak_ptr<ReadingSettingsInteractorDelegate> delegate) override { m_delegate = std::move(delegate); }
    std::string bookLanguage() const override { return m_dataManager->bookLanguage(); }
    bool isVerticalText() const override { return m_dataManager->isVerticalText(); }
    bool isRTL() const override { return m_dataManager->pageProgressionDirection() == PageProgressDirection::rightToLeft; }
    void selectTheme(BookThemeEntity const&) override;
    void resetTheme(BookThemeEntity const&) override;
    std::optional<std::string> currentThemeID() const override { return m_dataManager->currentThemeID(); }
    void fetchThemes(ThemeRecordsCompletion) override;
    void updateLayoutMode(BEBookLayoutMode mode) override { m_dataManager->updateLayoutMode(mode); }

    void layoutModeDidChange(BEBookLayoutMode) override;
    void currentThemeIDDidChange(std::string const&) override;
    void themesDidChange() override;
    void verticalTextDidChange(bool) override;

private:
    ReadingSettingsInteractor() = default;
    std::weak_ptr<ReadingSettingsInteractorDelegate> m_delegate;
    std::shared_ptr<ReadingSettingsDataManaging> m_dataManager;
};
