#pragma once

#include "OsObject.h"

#include <memory>

// The store's template screens: one template manager for the process,
// created at launch ahead of the first store page.
class MWUITemplate {
public:
    class Manager : public OsObject {
    public:
        std::string className() const override { return "MWUITemplateManager"; }
    };
    static std::shared_ptr<Manager> manager();
    static bool managerExists();
};
