#pragma once

#include "OsView.h"

#include <functional>
#include <memory>
#include <vector>

// A clear (or dimmed) view spread over a container beneath something shown
// above it (a popover, a sheet, an edit menu): a tap on it runs its action,
// while touches on the passthrough views go through to them.
class OsDismissalView : public OsView {
public:
    static std::shared_ptr<OsDismissalView> create(OsRect frame, std::function<void()> onTap);
    void setPassthroughViews(std::vector<std::weak_ptr<OsView>> views) { m_passthrough = std::move(views); }
    std::shared_ptr<OsView> hitTest(OsPoint, OsEvent const*) override;
    void appendDumpAttributes(std::string&) const override;

private:
    explicit OsDismissalView(OsRect frame) : OsView(frame) { }
    std::vector<std::weak_ptr<OsView>> m_passthrough;
};
