#pragma once

#include "OsViewController.h"

#include <memory>

// The nearest view controller above this one that conforms to a protocol:
// its parents first, then, from the top of its parent chain, whoever
// presented it, and so on upward. Nothing when none does.
template<class Protocol> std::shared_ptr<Protocol> qxj_ancestorConformingToProtocol(OsViewController const& viewController)
{
    std::shared_ptr<OsViewController> current = viewController.parentViewController();
    auto top = std::const_pointer_cast<OsViewController>(viewController.sharedAs<OsViewController>());
    while (true) {
        while (current) {
            if (auto conforming = std::dynamic_pointer_cast<Protocol>(current))
                return conforming;
            top = current;
            current = current->parentViewController();
        }
        current = top ? top->presentingViewController() : nullptr;
        if (!current)
            return nullptr;
    }
}
