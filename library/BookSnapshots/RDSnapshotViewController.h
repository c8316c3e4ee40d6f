#pragma once

#include "OsImage.h"
#include "OsViewController.h"

#include <memory>
#include <optional>

// A still picture of a view controller, shown in its place while it is
// being replaced.
class RDSnapshotViewController : public OsViewController {
public:
    static std::shared_ptr<RDSnapshotViewController> initWithViewController(std::shared_ptr<OsViewController> const&);
    std::optional<OsImage> const& snapshotImage() const { return m_image; }
    void viewDidLoad() override;
    std::string className() const override { return "RDSnapshotViewController"; }

private:
    RDSnapshotViewController() = default;
    std::optional<OsImage> m_image;
};
