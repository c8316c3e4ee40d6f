#include "OsCoding.h"

#include "OsObject.h"

#include <typeinfo>

std::string OsCoding::codingClassName() const
{
    if (auto object = dynamic_cast<OsObject const*>(this))
        return object->className();
    return OsDemangle(typeid(*this).name());
}
