#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// A last-in-first-out list, newest first, with an optional bound: a push
// beyond the bound drops the oldest element (one per push). A bound of 0 or
// less means no bound. Setting the contents does not apply the bound.
template<class Element> class Stack {
public:
    explicit Stack(int64_t capacity) : stackDepth(capacity) { }

    void push(Element value)
    {
        stackContents.insert(stackContents.begin(), std::move(value));
        if (stackDepth < 1)
            return;
        if (int64_t(stackContents.size()) > stackDepth)
            stackContents.pop_back();
    }
    std::optional<Element> pop()
    {
        if (stackContents.empty())
            return std::nullopt;
        Element top = std::move(stackContents.front());
        stackContents.erase(stackContents.begin());
        return top;
    }
    void clear() { std::vector<Element>().swap(stackContents); }

    std::vector<Element> stackContents;
    int64_t stackDepth;
};
