#pragma once

#include "OsView.h"

// The bar along the top of a navigation controller's view. Its tint colours
// the bar's controls; class appearance may set it.
class OsNavigationBar : public OsView {
public:
    static std::shared_ptr<OsNavigationBar> create(OsRect frame = OsRectZero)
    {
        return std::shared_ptr<OsNavigationBar>(new OsNavigationBar(frame));
    }
    std::string className() const override { return "OsNavigationBar"; }

protected:
    explicit OsNavigationBar(OsRect frame) : OsView(frame) { }
};
