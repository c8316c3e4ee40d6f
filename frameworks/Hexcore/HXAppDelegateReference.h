#pragma once

#include "OsObject.h"

#include <memory>

// The application delegate as the book-core framework knows it. The
// delegate registers itself while it is created; the reference is weak, so a
// delegate that went away reads as nothing.
void HXSetUnsafeAppDelegateReference(std::weak_ptr<OsObject> delegate);
std::shared_ptr<OsObject> HXGetUnsafeAppDelegateReference();

template<class T> std::shared_ptr<T> HXGetUnsafeAppDelegateReferenceAs()
{
    return std::dynamic_pointer_cast<T>(HXGetUnsafeAppDelegateReference());
}
