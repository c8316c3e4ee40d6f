#include "LYUTransaction.h"

#include <vector>

namespace {
thread_local std::vector<LYUTransactionOptions> lyuOpenTransactions;
}

void LYUTransaction::currentOrNewTransactionWithOptions(LYUTransactionOptions const& options, std::function<void()> const& block)
{
    if (!block)
        return;
    if (!lyuOpenTransactions.empty())
        return block();
    lyuOpenTransactions.push_back(options);
    struct Close {
        ~Close() { lyuOpenTransactions.pop_back(); }
    } close;
    block();
}

bool LYUTransaction::isInTransaction()
{
    return !lyuOpenTransactions.empty();
}

bool LYUTransaction::currentTransactionAnimates()
{
    return !lyuOpenTransactions.empty() && lyuOpenTransactions.front().animated;
}
