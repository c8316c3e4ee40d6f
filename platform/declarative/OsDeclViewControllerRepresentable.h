#pragma once

#include "OsDeclView.h"

#include <functional>
#include <memory>
#include <string>

class OsViewController;

// Places a view controller inside a declarative tree. `make` runs once for
// the element's life; `update` runs after it and at every re-evaluation with
// the view controller made. While the element is in a window, the view
// controller is a child of the nearest view controller that hosts the tree
// (so it hears its appearance callbacks), and its view fills the element.
OsDeclView OsDeclViewControllerRepresentable(std::string name, std::function<std::shared_ptr<OsViewController>()> make,
    std::function<void(OsViewController&)> update = {}, std::function<OsSize(OsDeclProposedSize)> sizeThatFits = {});
