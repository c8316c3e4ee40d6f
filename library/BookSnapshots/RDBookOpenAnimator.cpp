#include "RDBookOpenAnimator.h"

#include "HXAspectFit.h"

OsRect RDBookOpenAnimator::frameForImageFitInFrame(OsImage const& image, OsRect frame)
{
    auto size = image.size();
    auto fitted = HXAspectFitRect({ 0, 0, size.width, size.height }, frame);
    return { frame.origin.x + fitted.origin.x, frame.origin.y + fitted.origin.y, fitted.size.width, fitted.size.height };
}
