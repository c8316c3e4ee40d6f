#pragma once

#include "OsImage.h"
#include "OsView.h"

#include <optional>

// A view that shows an image placed by its content mode (scale to fill by
// default); template images are drawn in the view's tint colour.
class OsImageView : public OsView {
public:
    static std::shared_ptr<OsImageView> create(std::optional<OsImage> image = std::nullopt, OsRect frame = OsRectZero);

    std::optional<OsImage> const& image() const { return m_image; }
    void setImage(std::optional<OsImage>);
    std::optional<OsImage> const& highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(std::optional<OsImage>);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool);

    OsSize sizeThatFits(OsSize) const override;
    void drawRect(OsGraphicsContext&, OsRect const& bounds) override;
    void appendDumpAttributes(std::string&) const override;

protected:
    explicit OsImageView(OsRect frame) : OsView(frame) { }

private:
    std::optional<OsImage> m_image;
    std::optional<OsImage> m_highlightedImage;
    bool m_highlighted { false };
};

enum class OsActivityIndicatorViewStyle : int64_t { Medium = 100, Large = 101 };

// The spinning wheel of twelve spokes shown while work is under way. It
// turns while animating (the window redraws it every frame) and, by
// default, hides when stopped.
class OsActivityIndicatorView : public OsView {
public:
    static std::shared_ptr<OsActivityIndicatorView> create(OsActivityIndicatorViewStyle = OsActivityIndicatorViewStyle::Medium);
    ~OsActivityIndicatorView() override;

    OsActivityIndicatorViewStyle activityIndicatorViewStyle() const { return m_style; }
    void setActivityIndicatorViewStyle(OsActivityIndicatorViewStyle);
    // Unset: the secondary label colour.
    std::optional<OsColor> color() const { return m_color; }
    void setColor(std::optional<OsColor>);
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }

    OsSize sizeThatFits(OsSize) const override;
    void drawRect(OsGraphicsContext&, OsRect const& bounds) override;
    void appendDumpAttributes(std::string&) const override;

protected:
    explicit OsActivityIndicatorView(OsRect frame) : OsView(frame) { }

private:
    OsActivityIndicatorViewStyle m_style { OsActivityIndicatorViewStyle::Medium };
    std::optional<OsColor> m_color;
    bool m_hidesWhenStopped { true };
    bool m_animating { false };
};
