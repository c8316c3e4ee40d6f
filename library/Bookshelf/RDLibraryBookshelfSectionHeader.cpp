#include "RDLibraryBookshelfSectionHeader.h"

#include "OsColor.h"
#include "OsFont.h"
#include "OsLabel.h"

#include <algorithm>
#include <cctype>

std::shared_ptr<RDLibraryBookshelfSectionHeader> RDLibraryBookshelfSectionHeader::create()
{
    auto header = std::shared_ptr<RDLibraryBookshelfSectionHeader>(new RDLibraryBookshelfSectionHeader);
    header->m_label = OsLabel::create();
    header->m_label->setFont(OsFont::boldSystemFontOfSize(13));
    header->m_label->setTextColor(OsColor::grayColor());
    header->m_label->setAccessibilityIdentifier("RDBookshelfSectionHeaderTitle");
    header->addSubview(header->m_label);
    return header;
}

void RDLibraryBookshelfSectionHeader::setSectionName(std::string const& name)
{
    std::string upper;
    upper.reserve(name.size());
    // Only ASCII letters change case here; other scripts stay as written.
    for (unsigned char c : name)
        upper.push_back(c < 0x80 ? char(std::toupper(c)) : char(c));
    m_label->setText(upper.empty() ? std::string("UNKNOWN") : upper);
    setAccessibilityLabel(m_label->text());
}

std::string RDLibraryBookshelfSectionHeader::text() const
{
    return m_label->text();
}

void RDLibraryBookshelfSectionHeader::layoutSubviews()
{
    auto size = bounds().size;
    // Aligned with the shelf's covers.
    constexpr double inset = 32;
    m_label->setFrame(OsRect(inset, size.height - 28, std::max(0.0, size.width - 2 * inset), 20));
}
