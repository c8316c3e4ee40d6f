#pragma once

#include "OsCollectionView.h"

#include <memory>
#include <string>

class OsLabel;

// The header of one section of a shelf sorted into sections (by author):
// the section's name in capitals, "UNKNOWN" for books without one.
class RDLibraryBookshelfSectionHeader : public OsCollectionReusableView {
public:
    static std::shared_ptr<RDLibraryBookshelfSectionHeader> create();
    static constexpr char const* reuseIdentifier = "RDLibraryBookshelfSectionHeader";
    static constexpr double height = 44;

    void setSectionName(std::string const& name);
    std::string text() const;
    void layoutSubviews() override;
    std::string className() const override { return "RDLibraryBookshelfSectionHeader"; }

private:
    RDLibraryBookshelfSectionHeader() : OsCollectionReusableView(OsRectZero) { }
    std::shared_ptr<OsLabel> m_label;
};
