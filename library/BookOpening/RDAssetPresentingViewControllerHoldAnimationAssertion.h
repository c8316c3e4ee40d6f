#pragma once

#include "GZAssertion.h"
#include "HXMutableFutureValue.h"

#include <memory>

// Holds back a book's open animation until it is invalidated or released.
class RDAssetPresentingViewControllerHoldAnimationAssertion : public GZAssertion {
public:
    RDAssetPresentingViewControllerHoldAnimationAssertion() : m_future(HXMutableFutureValue<bool>::create()) { }
    ~RDAssetPresentingViewControllerHoldAnimationAssertion() override { invalidate(); }
    void invalidate() override { m_future->set(true, std::nullopt); }
    // Yields true once the hold ends; whoever animates waits for it.
    std::shared_ptr<HXMutableFutureValue<bool>> const& future() const { return m_future; }

private:
    std::shared_ptr<HXMutableFutureValue<bool>> m_future;
};
