#pragma once

#include <memory>
#include <string>
#include <vector>

class HXCoverAnimatingSource;
class OsView;

// A screen that shows book covers an opening book can zoom from: it names
// the cover of an item and the views that fade out before the book opens.
class HXCoverAnimatingHost {
public:
    virtual ~HXCoverAnimatingHost() = default;
    virtual bool coverAnimationHostIsFullyVisible(std::string const& /*itemID*/) const { return true; }
    virtual void coverAnimationHostScrollToMakeVisible(std::string const& /*itemID*/) { }
    virtual std::vector<std::shared_ptr<OsView>> coverAnimationHostTopViewsToFadeOut() { return {}; }
    virtual std::shared_ptr<HXCoverAnimatingSource> coverAnimationHostSourceForItem(std::string const& itemID) = 0;
};
