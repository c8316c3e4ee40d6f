#include "RDTOCContentViewController.h"

std::shared_ptr<RDTOCContentViewController> RDTOCContentViewController::create()
{
    return std::shared_ptr<RDTOCContentViewController>(new RDTOCContentViewController);
}

void RDTOCContentViewController::reload()
{
    redraw();
}

void RDTOCContentViewController::updateView()
{
    if (isViewLoaded())
        redraw();
}

std::shared_ptr<RDTOCWebViewController2> RDTOCWebViewController2::create()
{
    return std::shared_ptr<RDTOCWebViewController2>(new RDTOCWebViewController2);
}

void RDTOCWebViewController2::updateView()
{
    if (isViewLoaded())
        redraw();
}
