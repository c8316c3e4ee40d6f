#include "OsGeometry.h"

#include <cmath>
#include <gtest/gtest.h>

namespace OsGeometryTestsDetail {
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
} // namespace OsGeometryTestsDetail

TEST(OsGeometry, StandardizeAndEdges)
{
    OsRect r { 10, 20, -30, -40 };
    EXPECT_EQ(r.standardized(), (OsRect { -20, -20, 30, 40 }));
    EXPECT_EQ(r.minX(), -20);
    EXPECT_EQ(r.maxX(), 10);
    EXPECT_EQ(r.minY(), -20);
    EXPECT_EQ(r.maxY(), 20);
    EXPECT_EQ(r.midX(), -5);
    EXPECT_EQ(r.width(), 30);
    EXPECT_TRUE(r.equalTo(OsRect { -20, -20, 30, 40 }));
    EXPECT_FALSE(r == (OsRect { -20, -20, 30, 40 }));
    EXPECT_EQ(OsRectNull.standardized(), OsRectNull);
}

TEST(OsGeometry, NullEmptyAndInfinite)
{
    struct Case {
        char const* name;
        OsRect rect;
        bool null, empty, infinite;
    } cases[] = {
        { "zero", OsRectZero, false, true, false },
        { "null", OsRectNull, true, true, false },
        { "infinite", OsRectInfinite, false, false, true },
        { "zero width", { 1, 1, 0, 5 }, false, true, false },
        { "negative size", { 1, 1, -2, -5 }, false, false, false },
        { "nan size", { 0, 0, OsGeometryTestsDetail::nan, 5 }, false, true, false },
        { "plain", { 0, 0, 1, 1 }, false, false, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rect.isNull(), c.null);
        EXPECT_EQ(c.rect.isEmpty(), c.empty);
        EXPECT_EQ(c.rect.isInfinite(), c.infinite);
    }
}

TEST(OsGeometry, UnionIntersectionAndContainment)
{
    OsRect a { 0, 0, 10, 10 };
    OsRect touching { 10, 0, 10, 10 };
    OsRect overlapping { 5, 5, 10, 10 };
    OsRect flipped { 15, 15, -10, -10 }; // same as overlapping

    EXPECT_EQ(a.unionWith(overlapping), (OsRect { 0, 0, 15, 15 }));
    EXPECT_EQ(a.unionWith(flipped), (OsRect { 0, 0, 15, 15 }));
    EXPECT_EQ(a.unionWith(OsRectNull), a);
    EXPECT_EQ(OsRectNull.unionWith(flipped), (OsRect { 5, 5, 10, 10 }));
    // An empty rectangle that is not null still takes part in a union.
    EXPECT_EQ(a.unionWith(OsRect { 20, 20, 0, 0 }), (OsRect { 0, 0, 20, 20 }));

    EXPECT_EQ(a.intersection(overlapping), (OsRect { 5, 5, 5, 5 }));
    EXPECT_EQ(a.intersection(flipped), (OsRect { 5, 5, 5, 5 }));
    EXPECT_TRUE(a.intersection(touching).isNull());
    EXPECT_FALSE(a.intersects(touching));
    EXPECT_TRUE(a.intersects(overlapping));
    EXPECT_FALSE(a.intersects(OsRectNull));
    EXPECT_TRUE(a.intersection(OsRectNull).isNull());

    EXPECT_TRUE(a.contains(OsRect { 0, 0, 10, 10 }));
    EXPECT_TRUE(a.contains(OsRect { 2, 2, 3, 3 }));
    EXPECT_FALSE(a.contains(overlapping));
    EXPECT_FALSE(OsRectNull.contains(a));
}

TEST(OsGeometry, PointContainmentIncludesMinimumEdgesOnly)
{
    OsRect r { 0, 0, 10, 10 };
    using OsGeometryTestsDetail::inf;
    using OsGeometryTestsDetail::nan;
    struct Case {
        OsPoint p;
        bool inside;
    } cases[] = {
        { { 0, 0 }, true },
        { { 9.999, 9.999 }, true },
        { { 10, 5 }, false },
        { { 5, 10 }, false },
        { { -0.001, 5 }, false },
        { { nan, 5 }, false },
        { { inf, 5 }, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(OsStringFromPoint(c.p));
        EXPECT_EQ(r.contains(c.p), c.inside);
    }
    EXPECT_FALSE(OsRectNull.contains(OsPoint { 0, 0 }));
    EXPECT_FALSE((OsRect { 0, 0, 0, 0 }).contains(OsPoint { 0, 0 }));
}

TEST(OsGeometry, NaNRectanglesNeverIntersect)
{
    using OsGeometryTestsDetail::nan;
    OsRect r { 0, 0, 10, 10 };
    OsRect bad { nan, 0, 5, 5 };
    EXPECT_FALSE(r.intersects(bad));
    EXPECT_FALSE(bad.intersects(r));
    EXPECT_TRUE(r.intersection(bad).isNull());
    EXPECT_FALSE(OsRectIsFinite(bad));
    EXPECT_TRUE(OsRectIsFinite(r));
}

TEST(OsGeometry, IntegralInsetAndOffset)
{
    EXPECT_EQ((OsRect { 0.5, 1.2, 2.0, 2.1 }).integral(), (OsRect { 0, 1, 3, 3 }));
    EXPECT_EQ((OsRect { 0, 0, 10, 10 }).insetBy(2, 3), (OsRect { 2, 3, 6, 4 }));
    EXPECT_EQ((OsRect { 0, 0, 10, 10 }).insetBy(-1, -1), (OsRect { -1, -1, 12, 12 }));
    EXPECT_TRUE((OsRect { 0, 0, 10, 10 }).insetBy(6, 0).isNull());
    EXPECT_EQ((OsRect { 0, 0, 10, 10 }).insetBy(OsEdgeInsets { 1, 2, 3, 4 }), (OsRect { 2, 1, 4, 6 }));
    EXPECT_EQ((OsRect { 1, 1, 2, 2 }).offsetBy(3, -1), (OsRect { 4, 0, 2, 2 }));
    EXPECT_TRUE(OsRectNull.offsetBy(1, 1).isNull());
    EXPECT_TRUE(OsRectNull.integral().isNull());
}

TEST(OsGeometry, TextFormsAndHashing)
{
    EXPECT_EQ(OsStringFromRect({ 10, 20, 30, 40.5 }), "(10.0, 20.0, 30.0, 40.5)");
    EXPECT_EQ(OsStringFromPoint({ -0.25, 3 }), "(-0.25, 3.0)");
    EXPECT_EQ(OsStringFromSize({ 1e300, 0 }), "(1e+300, 0.0)");
    EXPECT_EQ(std::hash<OsPoint> {}({ 0.0, 1 }), std::hash<OsPoint> {}({ -0.0, 1 }));
    EXPECT_EQ(std::hash<OsRect> {}(OsRectNull), std::hash<OsRect> {}(OsRect { OsGeometryTestsDetail::inf, 3, 1, 1 }));
}
