#pragma once

#include "OsObject.h"
#include "OsPassthroughSubject.h"

#include <memory>
#include <optional>
#include <string>

class OsUserDefaults;

// The identifier of the current reading theme, shared by every open book.
class CurrentThemePersisting {
public:
    virtual ~CurrentThemePersisting() = default;
    // Every identifier stored through setThemeIdentifier, also a repeated one.
    virtual std::shared_ptr<OsPassthroughSubject<std::string>> publisher() const = 0;
    virtual std::optional<std::string> themeIdentifier() const = 0;
    // An absent value is ignored.
    virtual void setThemeIdentifier(std::optional<std::string> const&) = 0;
};

class CurrentThemePersistence : public OsObject, public CurrentThemePersisting {
public:
    static constexpr char const* currentThemeKey = "BookEPUB.CurrentThemePersistence.currentThemeKey";

    // Over the standard defaults, made once.
    static std::shared_ptr<CurrentThemePersistence> shared();
    static std::shared_ptr<CurrentThemePersistence> create(std::shared_ptr<OsUserDefaults> userDefaults);

    std::shared_ptr<OsPassthroughSubject<std::string>> publisher() const override { return m_publisher; }
    std::optional<std::string> themeIdentifier() const override;
    void setThemeIdentifier(std::optional<std::string> const&) override;

private:
    explicit CurrentThemePersistence(std::shared_ptr<OsUserDefaults> userDefaults);
    std::shared_ptr<OsPassthroughSubject<std::string>> m_publisher;
    // Empty: the standard defaults of the moment.
    std::shared_ptr<OsUserDefaults> m_userDefaults;
};
