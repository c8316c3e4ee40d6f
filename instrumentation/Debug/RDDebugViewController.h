#pragma once

#include "OsViewController.h"

#include <cstdint>

// The internal debug settings screen, shown inside a navigation controller.
class RDDebugViewController : public OsViewController {
public:
    // style 1: grouped table.
    static std::shared_ptr<RDDebugViewController> initWithStyle(int64_t style);
    int64_t style() const { return m_style; }
    std::string className() const override { return "RDDebugViewController"; }

private:
    RDDebugViewController() = default;
    int64_t m_style { 0 };
};
