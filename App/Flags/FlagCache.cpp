/*
 * Serves flags along two separate paths. An ISO code is turned into an icon at once, and the
 * answer, neutral flag included, is kept under the trimmed lower-case code. A service key goes by
 * its image address: load() answers from flags_, gives up on an address in failed_, or queues a
 * waiter and starts a download if none is under way. Both outcomes of a download meet in finish(),
 * which files the address and calls the waiters.
 */
#include "App/Flags/FlagCache.h"

#include "App/Source/Connection/RestService.h"
#include "Platform/Lifetime/SharedInstance.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QTimer>

namespace {

// Flags are drawn a few dozen points wide: larger pictures are scaled down
// while decoding, and pictures too large for a flag are refused unread.
constexpr int kShownSide = 256;
constexpr int kLargestSide = 2048;
constexpr int kDecodingMegabytes = 16;
// The flag set's pictures are 4 by 3.
constexpr QSize kPictureSize(84, 63);

QImage decodeFlag(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kDecodingMegabytes);
    const QSize size = reader.size();
    // A format that cannot tell its size before decoding gives an invalid one and is refused too.
    if (!size.isValid() || size.width() > kLargestSide || size.height() > kLargestSide) {
        return {};
    }
    if (size.width() > kShownSide || size.height() > kShownSide) {
        // A picture of 1024 by 768 is decoded straight to 256 by 192.
        reader.setScaledSize(size.scaled(kShownSide, kShownSide, Qt::KeepAspectRatio));
    }
    return reader.read();
}

} // namespace

FlagCache& FlagCache::shared() {
    return SharedInstance<FlagCache>::current();
}

FlagCache::FlagCache(RestService& rest) : rest_(rest) {}

QIcon FlagCache::ofIso(const QString& iso) {
    const QString code = iso.trimmed().toLower();
    if (const auto found = isoFlags_.constFind(code); found != isoFlags_.constEnd()) {
        return *found;
    }
    // Only a plain code may name a file: the text comes from the service.
    static const QRegularExpression plainCode(QStringLiteral("^[a-z]{2}$"));
    const QString path = QStringLiteral("/usr/share/iso-flags-svg/country-4x3/%1.svg").arg(code);
    const bool known = plainCode.match(code).hasMatch() && QFileInfo::exists(path);
    const QIcon flag(known ? path : QStringLiteral(":/images/flag-unknown.svg"));
    isoFlags_.insert(code, flag);
    return flag;
}

QImage FlagCache::pictureOfIso(const QString& iso) {
    return ofIso(iso).pixmap(kPictureSize).toImage();
}

QImage FlagCache::cached(const QString& country) const {
    return flags_.value(rest_.getImageURLForCountry(country));
}

void FlagCache::load(const QString& country, QObject* context, Loaded loaded) {
    const QString address = rest_.getImageURLForCountry(country);
    if (const auto found = flags_.constFind(address); found != flags_.constEnd()) {
        const QImage flag = *found;
        // Goes through the event loop although the flag is here, so that `loaded` does not run
        // inside this call.
        QTimer::singleShot(0, context, [flag, loaded = std::move(loaded)] { loaded(flag); });
        return;
    }
    if (failed_.contains(address)) {
        return;
    }
    // Asked before the subscript below, which creates the entry: afterwards even the first caller
    // would seem to have a download under way, and none would start.
    const bool underWay = waiting_.contains(address);
    QList<Waiter>& waiters = waiting_[address];
    waiters.removeIf([context](const Waiter& waiter) { return waiter.context == context; });
    waiters.append({context, std::move(loaded)});
    if (underWay) {
        return;
    }
    rest_.loadCountryImage(
        country, [this, address](const QByteArray& bytes) { finish(address, decodeFlag(bytes)); },
        [this, address] { finish(address, QImage()); });
}

void FlagCache::finish(const QString& address, const QImage& flag) {
    // Takes the waiters out in either case; after a failure they are dropped uncalled.
    const QList<Waiter> waiters = waiting_.take(address);
    if (flag.isNull()) {
        failed_.insert(address);
        return;
    }
    flags_.insert(address, flag);
    for (const Waiter& waiter : waiters) {
        if (!waiter.context.isNull()) {
            QTimer::singleShot(0, waiter.context, [flag, loaded = waiter.loaded] { loaded(flag); });
        }
    }
}
