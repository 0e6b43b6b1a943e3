// The flags of ISO codes from the installed flag set, as the screens that list
// stored servers show them.
#include "App/Flags/FlagCache.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// The colour at the centre of a flag drawn 40 by 30.
QRgb centre(const QString& iso) {
    return FlagCache::shared().ofIso(iso).pixmap(40, 30).toImage().pixel(20, 15);
}

TEST(FlagCache, RealFlagsByIsoCodeAndANeutralOneOtherwise) {
    ASSERT_FALSE(FlagCache::shared().ofIso(QStringLiteral("jp")).isNull());
    // Japan's red disc; the neutral flag is grey.
    for (const char* japan : {"jp", "JP", " jp\n"}) {
        EXPECT_GT(qRed(centre(QString::fromLatin1(japan))), 180) << japan;
        EXPECT_LT(qGreen(centre(QString::fromLatin1(japan))), 80) << japan;
    }
    const QRgb neutral = centre(QStringLiteral("qq"));
    EXPECT_NEAR(qRed(neutral), qBlue(neutral), 12) << "not the grey neutral flag";
    // "brl" is a picture of the flag set, but no country's code.
    for (const char* other : {"../country-4x3/jp", "", "brl", "j p"}) {
        EXPECT_EQ(centre(QString::fromLatin1(other)), neutral) << other;
    }
}

// The image views of the home and settings screens show the neutral flag, not
// an empty view, for a server whose code names no flag.
TEST(FlagCache, PicturesOfUnknownCodesAreTheNeutralFlag) {
    const QImage unknown = FlagCache::shared().pictureOfIso(QStringLiteral("xx"));
    ASSERT_FALSE(unknown.isNull());
    const QRgb neutral = unknown.pixel(42, 31);
    EXPECT_NEAR(qRed(neutral), qBlue(neutral), 12);
    EXPECT_NE(FlagCache::shared().pictureOfIso(QStringLiteral("de")), unknown);
}

} // namespace
