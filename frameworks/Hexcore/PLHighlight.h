#pragma once

#include "OsGeometry.h"
#include "OsObject.h"
#include "OsValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the highlight renderer reads of the annotation behind a highlight:
// its identifier, its style number (1 green ... 5 purple, 6 underline), its
// modification date and its underline flag.
class PLHighlightAnnotating {
public:
    virtual ~PLHighlightAnnotating() = default;
    virtual std::string annotationUuid() const = 0;
    virtual int64_t annotationStyle() const = 0;
    virtual OsDate annotationModificationDate() const = 0;
    virtual bool annotationIsUnderline() const = 0;
};

// One line of a highlight: the rectangle of the highlighted text on that
// line and where its underline runs (direction 0 along the bottom, 2 down
// the side of vertical text).
class PLHighlightLine : public OsObject {
public:
    static std::shared_ptr<PLHighlightLine> create() { return std::shared_ptr<PLHighlightLine>(new PLHighlightLine); }

    OsRect fullLineRect() const { return m_fullLineRect; }
    void setFullLineRect(OsRect rect) { m_fullLineRect = rect; }
    OsRect currentLineRect() const { return m_currentLineRect; }
    void setCurrentLineRect(OsRect rect) { m_currentLineRect = rect; }
    double underlinePosition() const { return m_underlinePosition; }
    void setUnderlinePosition(double position) { m_underlinePosition = position; }
    int64_t underlineDirection() const { return m_underlineDirection; }
    void setUnderlineDirection(int64_t direction) { m_underlineDirection = direction; }
    bool includesCapSpace() const { return m_includesCapSpace; }
    void setIncludesCapSpace(bool value) { m_includesCapSpace = value; }
    bool lightenBlend() const { return m_lightenBlend; }
    void setLightenBlend(bool value) { m_lightenBlend = value; }

    std::string className() const override { return "PLHighlightLine"; }

private:
    PLHighlightLine() = default;
    OsRect m_fullLineRect;
    OsRect m_currentLineRect;
    double m_underlinePosition { 0 };
    int64_t m_underlineDirection { 0 };
    bool m_includesCapSpace { false };
    bool m_lightenBlend { false };
};

// A highlight as the renderer draws it: the annotation, its lines, the
// corner radius of each line's box and whether the text runs vertically.
class PLHighlight : public OsObject {
public:
    static std::shared_ptr<PLHighlight> create() { return std::shared_ptr<PLHighlight>(new PLHighlight); }

    std::shared_ptr<PLHighlightAnnotating> annotation() const { return m_annotation; }
    void setAnnotation(std::shared_ptr<PLHighlightAnnotating> annotation) { m_annotation = std::move(annotation); }
    std::vector<std::shared_ptr<PLHighlightLine>> const& lines() const { return m_lines; }
    void setLines(std::vector<std::shared_ptr<PLHighlightLine>> lines) { m_lines = std::move(lines); }
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }
    bool isVertical() const { return m_isVertical; }
    void setIsVertical(bool vertical) { m_isVertical = vertical; }

    std::string className() const override { return "PLHighlight"; }

private:
    PLHighlight() = default;
    std::shared_ptr<PLHighlightAnnotating> m_annotation;
    std::vector<std::shared_ptr<PLHighlightLine>> m_lines;
    double m_cornerRadius { 0 };
    bool m_isVertical { false };
};
