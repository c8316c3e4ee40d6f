#include "SupplementalContentButton.h"

#include "OsDevice.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<SupplementalContentButton> SupplementalContentButton::create(OsRect frame)
{
    auto button = std::shared_ptr<SupplementalContentButton>(new SupplementalContentButton(frame));
    button->addSubview(button->m_titleLabel);
    button->addSubview(button->m_imageView);
    return button;
}

SupplementalContentButton::SupplementalContentButton(OsRect frame)
    : OsButton(frame)
    , m_titleLabel(OsLabel::create())
    , m_imageView(OsImageView::create())
{
}

void SupplementalContentButton::setButtonTitle(std::string title)
{
    setTitle(title);
    m_titleLabel->setText(std::move(title));
}

void SupplementalContentButton::setButtonImage(std::optional<OsImage> image)
{
    setImage(image);
    m_imageView->setImage(std::move(image));
}

SupplementalContentButton::Frames SupplementalContentButton::layout(OsSize bounds, OsSize titleSize, OsSize imageSize, bool compact, bool rightToLeft)
{
    OsFloat w = bounds.width, h = bounds.height;
    OsFloat titleWidth = std::min(titleSize.width, w - leadingInset - trailingInset - imageTitleSpacing - imageSize.width);
    OsFloat titleY = std::floor((h - titleSize.height) / 2);
    OsFloat imageY = std::floor((h - imageSize.height) / 2);
    OsFloat imageX, titleX;
    if (!compact) {
        imageX = rightToLeft ? w - leadingInset - imageSize.width : leadingInset;
        titleX = rightToLeft ? imageX - imageTitleSpacing - titleWidth : leadingInset + imageSize.width + imageTitleSpacing;
    } else {
        imageX = rightToLeft ? trailingInset : w - trailingInset - imageSize.width;
        titleX = rightToLeft ? w - leadingInset - titleWidth : leadingInset;
    }
    return { { imageX, imageY, imageSize.width, imageSize.height }, { titleX, titleY, titleWidth, titleSize.height } };
}

OsSize SupplementalContentButton::intrinsicSize(OsSize titleSize, OsSize imageSize)
{
    return { std::ceil(imageSize.width + titleSize.width + leadingInset + imageTitleSpacing + trailingInset),
        std::max(minimumHeight, titleSize.height + 2 * verticalMargin) };
}

void SupplementalContentButton::layoutSubviews()
{
    OsButton::layoutSubviews();
    bool rightToLeft = OsDevice::layoutDirection() == OsUserInterfaceLayoutDirection::RightToLeft;
    if (!m_titleLabel || !m_imageView)
        return;
    m_titleLabel->setNumberOfLines(1);
    m_titleLabel->setLineBreakMode(OsLineBreakMode::ByTruncatingTail);
    OsSize size = bounds().size;
    auto frames = layout(size, m_titleLabel->sizeThatFits(size), m_imageView->sizeThatFits(size), m_compactMode, rightToLeft);
    m_titleLabel->setFrame(frames.title);
    m_imageView->setFrame(frames.image);
}

OsSize SupplementalContentButton::intrinsicContentSize() const
{
    OsSize title = m_titleLabel ? m_titleLabel->intrinsicContentSize() : OsSize {};
    OsSize image = m_imageView ? m_imageView->intrinsicContentSize() : OsSize {};
    return intrinsicSize(title, image);
}
