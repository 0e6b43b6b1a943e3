#include "App/Screens/Base/FlagImages.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// The colour at the centre of a flag drawn 40 by 30.
QRgb centre(const QString& iso) {
    return FlagImages::named(iso).pixmap(40, 30).toImage().pixel(20, 15);
}

TEST(FlagImages, RealFlagsByIsoCodeAndANeutralOneOtherwise) {
    ASSERT_FALSE(FlagImages::named(QStringLiteral("jp")).isNull());
    // Japan's red disc; the neutral flag is grey.
    EXPECT_GT(qRed(centre(QStringLiteral("JP"))), 180);
    EXPECT_LT(qGreen(centre(QStringLiteral("jp"))), 80);
    const QRgb neutral = centre(QStringLiteral("qq"));
    EXPECT_NEAR(qRed(neutral), qBlue(neutral), 12) << "not the grey neutral flag";
    EXPECT_EQ(centre(QStringLiteral("../country-4x3/jp")), neutral);
    EXPECT_EQ(centre(QString()), neutral);
}

} // namespace
