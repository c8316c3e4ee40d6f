#pragma once

#include "OsColor.h"
#include "OsGeometry.h"
#include "OsImage.h"

#include <optional>

class OsGraphicsContext;

// Draws a page lifting from its free edge and rolling over a cylinder
// towards the spine: the flat part of the page, the rolled band with its
// shading, the page's back laid over what it uncovers, and the shadow the
// roll casts on the page beneath. The page is drawn from its real picture.
struct PageCurlRenderer {
    // The page being curled and the page it uncovers, in the page rectangle.
    OsImage front;
    std::optional<OsImage> under;
    // The colour of the paper's back (the theme's page colour).
    OsColor backColor { OsColor::whiteColor() };
    // How many bands the roll is drawn in.
    int bands { 12 };

    // progress 0: the flat page; 1: the page rolled away. A page that
    // curls towards the right (a right-to-left book) is drawn mirrored.
    void draw(OsGraphicsContext&, OsRect page, double progress, bool towardsRight = false) const;

private:
    // The page at one pixel per point, for the parts drawn rolled or
    // mirrored: moving paper, where the full resolution is not seen.
    OsImage const& rolledPicture() const;
    mutable OsImage m_rolled;
    mutable std::shared_ptr<OsBitmap const> m_rolledFrom;
};
