#pragma once

#include "RDTOCViewController.h"

// The contents, bookmarks and notes table.
class RDTOCContentViewController : public RDTOCViewController {
public:
    static std::shared_ptr<RDTOCContentViewController> create();
    // Fetches anew where needed and redraws the rows.
    void reload() override;
    // Lays the rows out within the content insets once the view is loaded.
    void updateView() override;
    std::string className() const override { return "RDTOCContentViewController"; }

private:
    RDTOCContentViewController() = default;
};

// The contents page of books written vertically. Its reload is the base's;
// updateView brings the insets and page numbers up to date.
class RDTOCWebViewController2 : public RDTOCViewController {
public:
    static std::shared_ptr<RDTOCWebViewController2> create();
    void updateView() override;
    std::string className() const override { return "RDTOCWebViewController2"; }

private:
    RDTOCWebViewController2() = default;
};
