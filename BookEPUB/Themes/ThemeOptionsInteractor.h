#pragma once

#include "BookThemeMutableEntity.h"
#include "OsAnyCancellable.h"
#include "OsObject.h"
#include "OsResult.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class BEStyleManaging;
class BookProviding;
class BookThemeDatabaseManaging;
class OsUserDefaults;

using ThemeRecordCompletion = std::function<void(OsResult<std::shared_ptr<BookThemeMutableEntity>>)>;

class ThemeOptionsDataManagerDelegate {
public:
    virtual ~ThemeOptionsDataManagerDelegate() = default;
    virtual void themesDidChange(std::set<std::string> const&) = 0;
    virtual void themesWereDeleted(std::set<std::string> const&) = 0;
};

class ThemeOptionsDataManaging {
public:
    virtual ~ThemeOptionsDataManaging() = default;
    virtual void setDelegate(std::weak_ptr<ThemeOptionsDataManagerDelegate>) = 0;
    virtual bool showOriginalFontOption() const = 0;
    virtual void updateTheme(std::shared_ptr<BookThemeMutableEntity> const&, ThemeRecordCompletion) = 0;
    virtual void fetchTheme(std::string const& identifier, std::function<void(std::shared_ptr<BookThemeMutableEntity>)>) = 0;
    virtual void deleteTheme(std::string const& identifier, std::function<void(bool)>) = 0;
    virtual void saveOverride(std::shared_ptr<BookThemeMutableEntity> const&, ThemeRecordCompletion) = 0;
};

// The theme editor's way to the themes database: saves the user's override,
// fetches the stored version, deletes the override; reports the database's
// changes as changed and deleted identifiers.
class ThemeOptionsDataManager : public OsObject, public ThemeOptionsDataManaging {
public:
    static std::shared_ptr<ThemeOptionsDataManager> create(std::shared_ptr<BookProviding> bookProvider,
        std::shared_ptr<BookThemeDatabaseManaging> themeDatabaseManager, std::shared_ptr<BEStyleManaging> styleManager);

    void setDelegate(std::weak_ptr<ThemeOptionsDataManagerDelegate> delegate) override { m_delegate = std::move(delegate); }
    bool showOriginalFontOption() const override;
    void updateTheme(std::shared_ptr<BookThemeMutableEntity> const&, ThemeRecordCompletion) override;
    void fetchTheme(std::string const& identifier, std::function<void(std::shared_ptr<BookThemeMutableEntity>)>) override;
    void deleteTheme(std::string const& identifier, std::function<void(bool)>) override;
    void saveOverride(std::shared_ptr<BookThemeMutableEntity> const&, ThemeRecordCompletion) override;

private:
    ThemeOptionsDataManager() = default;
    std::string bookLanguage() const;
    std::weak_ptr<ThemeOptionsDataManagerDelegate> m_delegate;
    std::shared_ptr<BookProviding> m_bookProvider;
    std::shared_ptr<BookThemeDatabaseManaging> m_themeDatabaseManager;
    std::shared_ptr<BEStyleManaging> m_styleManager;
    std::vector<OsAnyCancellable> m_subscribers;
};

class ThemeOptionsInteractorDelegate {
public:
    virtual ~ThemeOptionsInteractorDelegate() = default;
    virtual void themesDidChange(std::set<std::string> const&) = 0;
    virtual void themesWereDeleted(std::set<std::string> const&) = 0;
    virtual void automaticOptionsGlobalDidChange(bool) = 0;
};

class ThemeOptionsInteracting {
public:
    virtual ~ThemeOptionsInteracting() = default;
    virtual void setDelegate(std::weak_ptr<ThemeOptionsInteractorDelegate>) = 0;
    virtual bool isAutomaticOptionsGlobal() const = 0;
    virtual void setIsAutomaticOptionsGlobal(bool) = 0;
    virtual bool showOriginalFontOption() const = 0;
    // Saves the record as the user's override; completes on the main queue.
    virtual void saveTheme(std::shared_ptr<BookThemeMutableEntity> const&, ThemeRecordCompletion) = 0;
    // The stored version of the record's preset (its override when there is one).
    virtual void fetchEffectiveTheme(std::shared_ptr<BookThemeMutableEntity> const&, std::function<void(std::shared_ptr<BookThemeMutableEntity>)>) = 0;
    virtual void deleteOverride(std::shared_ptr<BookThemeMutableEntity> const&, std::function<void(bool)>) = 0;
};

class ThemeOptionsInteractor : public OsObject, public ThemeOptionsInteracting, public ThemeOptionsDataManagerDelegate {
public:
    static constexpr char const* isAutomaticOptionsGlobalKey = "ThemeOptionsInteractor.isAutomaticOptionsGlobalKey";

    static std::shared_ptr<ThemeOptionsInteractor> create(std::shared_ptr<ThemeOptionsDataManaging> dataManager,
        std::shared_ptr<OsUserDefaults> userDefaults);

    void setDelegate(std::weak_ptr<ThemeOptionsInteractorDelegate> delegate) override { m_delegate = std::move(delegate); }
    bool isAutomaticOptionsGlobal() const override;
    void setIsAutomaticOptionsGlobal(bool) override;
    bool showOriginalFontOption() const override { return m_dataManager->showOriginalFontOption(); }
    void saveTheme(std::shared_ptr<BookThemeMutableEntity> const&, ThemeRecordCompletion) override;
    void fetchEffectiveTheme(std::shared_ptr<BookThemeMutableEntity> const&, std::function<void(std::shared_ptr<BookThemeMutableEntity>)>) override;
    void deleteOverride(std::shared_ptr<BookThemeMutableEntity> const&, std::function<void(bool)>) override;

    void themesDidChange(std::set<std::string> const&) override;
    void themesWereDeleted(std::set<std::string> const&) override;

private:
    ThemeOptionsInteractor() = default;
    std::weak_ptr<ThemeOptionsInteractorDelegate> m_delegate;
    std::shared_ptr<ThemeOptionsDataManaging> m_dataManager;
    std::shared_ptr<OsUserDefaults> m_userDefaults;
};
