/*
 * Renders one SVG per country key to PNG bytes while the object is being built, then answers
 * lookups from that map alone, so png() never touches the disk. Construction stops with an
 * exception at the first picture that yields no bytes.
 */
#include "tests/support/webservice/FlagImages.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <stdexcept>

FlagImages::FlagImages(const std::string& svgDir,
                       const std::map<std::string, std::string>& isoByKey) {
    for (const auto& [key, iso] : isoByKey) {
        const std::string path = svgDir + "/" + iso + ".svg";
        // Two keys with the same ISO code render the same file twice, and each keeps its own copy.
        std::string bytes = render(path);
        if (bytes.empty()) {
            throw std::runtime_error("cannot render the flag " + path);
        }
        pngByKey_.emplace(key, std::move(bytes));
    }
}

std::optional<std::string> FlagImages::png(const std::string& countryKey) const {
    const auto found = pngByKey_.find(countryKey);
    if (found == pngByKey_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::string FlagImages::render(const std::string& svgPath) {
    QSvgRenderer renderer(QString::fromStdString(svgPath));
    if (!renderer.isValid()) {
        return {};
    }
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so parts the drawing leaves uncovered need this
    // fill.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        return {};
    }
    return png.toStdString();
}
