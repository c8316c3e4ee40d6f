#include "HXAppDelegateReference.h"

#include <mutex>

namespace HXAppDelegateReferenceDetail {
std::mutex lock;
std::weak_ptr<OsObject> reference;
}

void HXSetUnsafeAppDelegateReference(std::weak_ptr<OsObject> delegate)
{
    std::lock_guard guard(HXAppDelegateReferenceDetail::lock);
    HXAppDelegateReferenceDetail::reference = std::move(delegate);
}

std::shared_ptr<OsObject> HXGetUnsafeAppDelegateReference()
{
    std::lock_guard guard(HXAppDelegateReferenceDetail::lock);
    return HXAppDelegateReferenceDetail::reference.lock();
}
