#pragma once

#include "InfoBarMessageQueue.h"
#include "OsObservableObject.h"
#include "OsPublished.h"

#include <memory>
#include <optional>

// What the info bar draws: the visible message's content and whether the
// book's title is drawn elsewhere. It only holds state: the info-bar
// presenter writes it from its message queue, and the bar's views and the
// chrome column read it and the flags derived from the message. Main thread.
class InfoBarViewModel : public OsObservableObject {
public:
    static std::shared_ptr<InfoBarViewModel> create() { return std::shared_ptr<InfoBarViewModel>(new InfoBarViewModel); }

    OsPublished<std::optional<InfoBar::Content>> message { this, std::nullopt };
    OsPublished<bool> titleIsRenderedExternally { this, false };
    // When present, replaces showsCloseAffordance as the message view's
    // text-only flag. Not published: setting it redraws nothing.
    std::optional<bool> overrideIsTextModeOnly;

    // Derived from the message on every read. An absent message allows the
    // close handle and the history buttons and shows no icon.
    bool showsCloseAffordance() const;
    bool hidesIcon() const;
    bool showsHistoryButtons() const;

private:
    InfoBarViewModel() = default;
};
