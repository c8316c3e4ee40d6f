#pragma once

// What the info bar may report to its presenter. The bar keeps a reference
// for its owner and reports nothing yet.
class InfoBarEventHandling {
public:
    virtual ~InfoBarEventHandling() = default;
};
