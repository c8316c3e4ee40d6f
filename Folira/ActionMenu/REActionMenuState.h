#pragma once

#include "ActionMenuState.h"
#include "OsObject.h"
#include "OsObservableObject.h"
#include "OsPublished.h"

#include <memory>

// The reader's action-menu state, observed by the chrome's views.
class REActionMenuState : public OsObject, public OsObservableObject {
public:
    static std::shared_ptr<REActionMenuState> create();

    OsPublished<ActionMenuState> state { this, ActionMenuState::closed() };
    OsPublished<bool> closed { this, true };

protected:
    REActionMenuState() = default;
};
