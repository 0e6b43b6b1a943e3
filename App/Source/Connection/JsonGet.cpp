/*
 * Fetches a JSON document and reports it through success or failure. Once the reply has finished,
 * replyFailure settles transport and status; readJsonBody then checks the media type, decodes the
 * text, tests the nesting and parses, stopping at the first problem. Its verdict comes back as a
 * JsonBody, from which startJsonGet picks the callback.
 */
#include "App/Source/Connection/JsonGet.h"

#include "App/Source/Connection/HttpExchange.h"
#include "App/Source/Connection/UnreadableReply.h"

#include "App/Data/JSONNesting.h"

#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>

namespace {

const QList<QByteArray> kJsonContentTypes = {"application/json", "text/json", "text/javascript",
                                             "text/html"};

// The media type is held in lower case for comparison, the charset as the header spells it; an
// empty charset means none was named.
struct ContentType {
    QByteArray mediaType;
    QByteArray charset;
};

// Text/HTML; Charset="latin1" gives "text/html" and "latin1". Other parameters are skipped, and of
// several charsets the last one counts.
ContentType parseContentType(const QByteArray& header) {
    const QList<QByteArray> parts = header.split(';');
    ContentType result{parts.value(0).trimmed().toLower(), {}};
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts.at(i).trimmed();
        if (parameter.toLower().startsWith("charset=")) {
            QByteArray value = parameter.mid(8).trimmed();
            // The size test keeps a lone quote mark from counting as both the opening and the
            // closing one.
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
                value = value.mid(1, value.size() - 2);
            }
            result.charset = value;
        }
    }
    return result;
}

// Accepted without json means a blank body, which is a success; error has a text only when the
// body was rejected.
struct JsonBody {
    bool accepted = false;
    std::optional<QJsonDocument> json;
    QString error;
};

// Each refusal of a body goes through unreadableReplyError here, while the texts of replyFailure
// reach the caller as they are.
JsonBody rejected(const QString& error) {
    return {false, std::nullopt, unreadableReplyError(error)};
}

// "application/json" is left out on purpose of the fallback: such a body must be valid in its
// charset.
const QList<QByteArray> kLegacyTextTypes = {"text/json", "text/javascript", "text/html"};

// The body as text in the charset the reply names. Without one, JSON is UTF-8;
// older services label Latin-1 bodies as text without a charset, so such a
// body that is not UTF-8 is read as Latin-1.
std::optional<QString> decodeBody(const ContentType& contentType, const QByteArray& body,
                                  QString& error) {
    const bool named = !contentType.charset.isEmpty();
    const QByteArray charset = named ? contentType.charset : QByteArray("UTF-8");
    QStringDecoder decoder(charset.constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid()) {
        error = QStringLiteral("Unsupported character set: %1").arg(QString::fromLatin1(charset));
        return std::nullopt;
    }
    const QString text = decoder(body);
    if (!decoder.hasError()) {
        return text;
    }
    // A lone byte 0xE9 in "text/html" without a charset is read as "é"; with UTF-8 named, or as
    // "application/json", it is an error. Latin-1 has a character for each byte, so this reading
    // cannot fail.
    if (!named && kLegacyTextTypes.contains(contentType.mediaType)) {
        return QString::fromLatin1(body);
    }
    error = QStringLiteral("The reply is not valid %1 text").arg(QString::fromLatin1(charset));
    return std::nullopt;
}

JsonBody readJsonBody(const QByteArray& contentTypeHeader, const QByteArray& body) {
    const ContentType contentType = parseContentType(contentTypeHeader);
    if (!kJsonContentTypes.contains(contentType.mediaType)) {
        return rejected(QStringLiteral("Request failed: unacceptable content-type: %1")
                            .arg(QString::fromLatin1(contentTypeHeader)));
    }
    // Must come before parsing, which fails on an empty body. Just one space is let through; two
    // go on to the parser and are refused.
    if (body.isEmpty() || body == " ") {
        return {true, std::nullopt, {}};
    }
    QString error;
    const std::optional<QString> text = decodeBody(contentType, body, error);
    if (!text) {
        return rejected(error);
    }
    // fromJson reads UTF-8 only, so text from another charset is encoded anew.
    const QByteArray json = text->toUtf8();
    // Checked before parsing, so a body nested too deeply is refused with its own message and
    // never reaches the parser.
    if (JSONNesting::tooDeep(json)) {
        return rejected(QString::fromLatin1(JSONNesting::message()));
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return rejected(QStringLiteral("The reply is not JSON: %1").arg(parseError.errorString()));
    }
    return {true, document, {}};
}

} // namespace

void startJsonGet(QNetworkAccessManager& network, const QUrl& url, JsonSuccess success,
                  JsonFailure failure) {
    QNetworkReply* reply = network.get(plainRequest(url));
    whenFinished(reply, [success = std::move(success),
                         failure = std::move(failure)](QNetworkReply& finished) {
        if (const auto error = replyFailure(finished)) {
            failure(*error);
            return;
        }
        const JsonBody body = readJsonBody(finished.rawHeader("Content-Type"), finished.readAll());
        if (!body.accepted) {
            failure(body.error);
            return;
        }
        // The value may be absent here, so the callback has to allow for a blank reply.
        success(body.json);
    });
}
