#pragma once

#include "BookThemeEntity.h"
#include "OsPublisher.h"
#include "OsResult.h"
#include "PageTurnStyle.h"

#include <functional>
#include <string>

// The reading settings of one open book: its theme, font size and page-turn
// style.
class ReadingSettingsProviding {
public:
    virtual ~ReadingSettingsProviding() = default;
    virtual bool bothMarginsAdvance() const = 0;
    virtual BookThemeEntity currentTheme() const = 0;
    // The current theme first, then every theme that differs from the one before.
    virtual OsPublisher<BookThemeEntity> currentThemePublisher() const = 0;
    virtual float fontSize() const = 0;
    // Sizes closer than 0.001 to the one before are not sent.
    virtual OsPublisher<float> fontSizePublisher() const = 0;
    virtual PageTurnStyle pageTurnStyle() const = 0;
    virtual OsPublisher<PageTurnStyle> pageTurnStylePublisher() const = 0;
};

class ReadingSettingsManaging : public ReadingSettingsProviding {
public:
    virtual bool canChangeCurrentThemeID(std::string const& identifier) const = 0;
    // Fetches the theme and stores its identifier as the current one; the
    // completion runs on the main queue, with the fetch error when it failed.
    virtual void changeCurrentThemeID(std::string const& identifier, std::function<void(OsStatus)> completion) = 0;
    virtual void changePageTurnStyle(PageTurnStyle) = 0;
};
