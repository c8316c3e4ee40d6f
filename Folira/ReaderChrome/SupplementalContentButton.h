#pragma once

#include "OsButton.h"
#include "OsImageView.h"
#include "OsLabel.h"

#include <memory>

// A button that lays out its own title and image: the image at the leading
// edge with the title after it, or (compact) the title at the leading edge
// and the image at the trailing one, following the application's layout
// direction. Changing compactMode asks for no layout; its owner does.
class SupplementalContentButton : public OsButton {
public:
    static std::shared_ptr<SupplementalContentButton> create(OsRect frame = OsRectZero);

    static constexpr OsFloat leadingInset = 16;
    static constexpr OsFloat trailingInset = 20;
    static constexpr OsFloat imageTitleSpacing = 10;
    static constexpr OsFloat minimumHeight = 48;
    static constexpr OsFloat verticalMargin = 5;

    bool compactMode() const { return m_compactMode; }
    void setCompactMode(bool compact) { m_compactMode = compact; }
    std::shared_ptr<OsLabel> const& titleLabel() const { return m_titleLabel; }
    std::shared_ptr<OsImageView> const& imageView() const { return m_imageView; }
    void setButtonTitle(std::string);
    void setButtonImage(std::optional<OsImage>);

    struct Frames {
        OsRect image;
        OsRect title;
    };
    // Where image and title go in bounds of W by H.
    static Frames layout(OsSize bounds, OsSize titleSize, OsSize imageSize, bool compact, bool rightToLeft);
    static OsSize intrinsicSize(OsSize titleSize, OsSize imageSize);

    void layoutSubviews() override;
    OsSize intrinsicContentSize() const override;
    // Title and image are drawn by their own views.
    void drawRect(OsGraphicsContext&, OsRect const&) override { }

private:
    explicit SupplementalContentButton(OsRect frame);
    bool m_compactMode { false };
    std::shared_ptr<OsLabel> m_titleLabel;
    std::shared_ptr<OsImageView> m_imageView;
};
