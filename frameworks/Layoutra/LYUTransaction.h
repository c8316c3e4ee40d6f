#pragma once

#include <functional>

struct LYUTransactionOptions {
    bool animated { true };
    static LYUTransactionOptions defaultImplicitOptions() { return { true }; }
    static LYUTransactionOptions noAnimationOptions() { return { false }; }
};

// A template-UI transaction: changes made inside one are shown together.
// Transactions nest on a thread; the block runs inside the current one, or
// inside a new one when none is open.
class LYUTransaction {
public:
    static void currentOrNewTransactionWithOptions(LYUTransactionOptions const&, std::function<void()> const& block);
    // Whether a transaction is open on the calling thread, and whether it animates.
    static bool isInTransaction();
    static bool currentTransactionAnimates();
};
