#pragma once

#include "OsAnyCancellable.h"
#include "OsGeometry.h"
#include "OsObject.h"

#include <functional>
#include <memory>
#include <vector>

class OsView;
class ReadingSettingsEventHandling;
class ReadingSettingsViewModel;

// The theme cards of the reading-settings sheet: each theme drawn in its
// page and text colours with its name, the current one outlined. A tap on a
// card selects its theme.
class ReadingSettingsThemesView : public OsObject {
public:
    static std::shared_ptr<ReadingSettingsThemesView> create(std::shared_ptr<ReadingSettingsEventHandling> eventHandler,
        std::shared_ptr<ReadingSettingsViewModel> viewModel, std::function<void()> dismiss);

    std::shared_ptr<OsView> const& view() const { return m_view; }
    void setFrame(OsRect);
    // The frame of each card, in the order of the view model's themes.
    std::vector<OsRect> const& cardFrames() const { return m_cardFrames; }
    void selectCardAt(size_t index);

private:
    ReadingSettingsThemesView() = default;
    void rebuild();

    std::shared_ptr<ReadingSettingsEventHandling> m_eventHandler;
    std::shared_ptr<ReadingSettingsViewModel> m_viewModel;
    std::function<void()> m_dismiss;
    std::shared_ptr<OsView> m_view;
    std::vector<OsRect> m_cardFrames;
    std::vector<OsAnyCancellable> m_subscribers;
};
