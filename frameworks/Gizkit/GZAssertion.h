#pragma once

// A hold on something that others wait for. Invalidating releases the hold
// once; an assertion that is dropped without invalidate releases it as well.
class GZAssertion {
public:
    virtual ~GZAssertion() = default;
    virtual void invalidate() = 0;
};
