#pragma once

#include "InfoBarMessageQueue.h"
#include "OsObservableObject.h"
#include "OsPublished.h"

#include <memory>
#include <optional>

// What the info-bar view draws: the visible message's content and whether
// the bar draws the book's title itself.
class InfoBarViewModel : public OsObservableObject {
public:
    static std::shared_ptr<InfoBarViewModel> create() { return std::shared_ptr<InfoBarViewModel>(new InfoBarViewModel); }

    OsPublished<std::optional<InfoBar::Content>> message { this, std::nullopt };
    OsPublished<bool> titleIsRenderedExternally { this, false };
    std::optional<bool> overrideIsTextModeOnly;

private:
    InfoBarViewModel() = default;
};
