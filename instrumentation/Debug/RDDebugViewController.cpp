#include "RDDebugViewController.h"

std::shared_ptr<RDDebugViewController> RDDebugViewController::initWithStyle(int64_t style)
{
    auto controller = std::shared_ptr<RDDebugViewController>(new RDDebugViewController);
    controller->m_style = style;
    controller->setTitle("Debug");
    return controller;
}
