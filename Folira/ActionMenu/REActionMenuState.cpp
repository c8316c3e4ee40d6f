#include "REActionMenuState.h"

std::shared_ptr<REActionMenuState> REActionMenuState::create()
{
    return std::shared_ptr<REActionMenuState>(new REActionMenuState());
}
