/*
 * Checks the pin coordinates against the drawn world map, and the click reporting of
 * ClickableView. The map test takes the geometry from the generated layout and draws one country
 * at a time, so a change to the layout, the table or the SVG shows up as a pin off its country.
 * The click tests send synthetic mouse events straight to a view and count what reaches a
 * listener.
 */
#include "App/Source/ViewControllers/ClickListener.h"
#include "App/Source/ViewControllers/PinCoordsByCountry.h"
#include "App/Source/ViewControllers/Views/ClickableView.h"
#include "ui_ConnectViewController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>

namespace {

const char* const kPinnedCountries[] = {
    "australia", "brazil", "canada",      "czech_republic", "france",         "germany",
    "hong_kong", "italy",  "netherlands", "new_zealand",    "norway",         "singapore",
    "spain",     "sweden", "switzerland", "turkey",         "united_kingdom", "usa"};

TEST(PinCoordsByCountryTest, KnownKeysOnlyExactlyAsWritten) {
    struct Case {
        QString key;
        QPointF expected;
    };
    // Keys are case-sensitive, and an unknown or empty key gives (0, 0) instead of an error.
    const Case cases[] = {
        {QStringLiteral("usa"), {184, 344}},
        {QStringLiteral("new_zealand"), {535, 229}},
        {QStringLiteral("hong_kong"), {462, 322}},
        {QStringLiteral("USA"), {0, 0}},
        {QStringLiteral("United_Kingdom"), {0, 0}},
        {QStringLiteral("atlantis"), {0, 0}},
        {QString(), {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PinCoordsByCountry::getPinCoordsForCountry(c.key), c.expected)
            << c.key.toStdString();
    }
}

// The pin's tip (its bottom centre) must land on the pin's own country as the
// world map draws it, at the places the connect view's layout gives the map and the pin.
TEST(WorldMapTest, EveryPinLandsOnItsCountry) {
    QWidget view;
    Ui_ConnectViewController layout;
    layout.setupUi(&view);
    const QRect map = layout.mapImage->geometry();
    const QSize pin = layout.pinImage->size();
    QSvgRenderer renderer(QStringLiteral(":/images/world_map.svg"));
    ASSERT_TRUE(renderer.isValid());
    // Equal sizes make one SVG unit one pixel, so a layout position can be looked up in the drawn
    // image without scaling.
    ASSERT_EQ(renderer.defaultSize(), map.size());

    for (const char* country : kPinnedCountries) {
        SCOPED_TRACE(country);
        const QPointF point =
            PinCoordsByCountry::getPinCoordsForCountry(QString::fromLatin1(country));
        // A country missing from the table comes back as (0, 0) and stops here, before a
        // meaningless pixel is tested.
        ASSERT_GT(point.x(), 0);
        // The table counts y upwards from the view's bottom edge, while the image counts it
        // downwards from the map's top. With a view 500 high and a map at y 50, a y of 344 becomes
        // 500 - 344 - 50 = 106.
        const QPointF tip(point.x() + pin.width() / 2.0 - map.x(),
                          view.height() - point.y() - map.y());
        const QString element = QStringLiteral("country-%1").arg(QLatin1String(country));
        ASSERT_TRUE(renderer.elementExists(element));
        QImage image(map.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Passing the element's own bounds draws it at its place on the map; without them it would
        // be stretched over the whole image.
        renderer.render(&painter, element, renderer.boundsOnElement(element));
        painter.end();
        // Nothing but this country was drawn on the transparent image, so any opacity at the tip
        // means the tip is inside it.
        EXPECT_GT(qAlpha(image.pixel(tip.toPoint())), 0)
            << "tip at " << tip.x() << "," << tip.y() << " lies outside the country";
    }
}

// Q_INTERFACES is what lets qobject_cast find ClickListener in a plain QObject pointer.
class CountingListener : public QObject, public ClickListener {
    Q_OBJECT
    Q_INTERFACES(ClickListener)
public:
    int clicks = 0;
    void onClick(QMouseEvent*) override { ++clicks; }
};

// Mouse events as a widget receives them; the second press of a double click
// arrives as a double-click event.
void send(QWidget& view, QEvent::Type type) {
    const QPointF at(20, 20);
    // Qt reports the buttons still held after the event, so a release carries none.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, view.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

TEST(ClickableViewTest, ReportsSingleClicksOnlyAndForgetsAGoneListener) {
    ClickableView view;
    view.resize(200, 100);
    auto listener = std::make_unique<CountingListener>();
    view.setListener(listener.get());

    send(view, QEvent::MouseButtonPress);
    send(view, QEvent::MouseButtonRelease);
    EXPECT_EQ(listener->clicks, 1);
    // The first press and release bring the count from 1 to 2; the double-click event and its
    // release must leave it there.
    send(view, QEvent::MouseButtonPress);
    send(view, QEvent::MouseButtonRelease);
    send(view, QEvent::MouseButtonDblClick);
    send(view, QEvent::MouseButtonRelease);
    EXPECT_EQ(listener->clicks, 2) << "a double click is one single click, then no other";

    listener.reset();
    EXPECT_EQ(view.listener(), nullptr);
    // With the listener destroyed, a further click must pass without touching it.
    send(view, QEvent::MouseButtonPress);
    send(view, QEvent::MouseButtonRelease);
}

TEST(ClickableViewTest, AnObjectWithoutTheInterfaceIsNoListener) {
    ClickableView view;
    QObject stranger;
    view.setListener(&stranger);
    EXPECT_EQ(view.listener(), nullptr);
}

} // namespace

#include "MapAndViewsTest.moc"
