/*
 * Builds the text of an openvpn client configuration for one server. The certificate and static
 * key texts are cut down to their marked blocks on the first call and reused for later ones. Host
 * and transport word go into the text as given, so the caller must have checked them for line
 * breaks and blanks.
 */
#include "Helper/VPNConnectionManager/Config/OpenVPNConfigTemplate.h"

#include "TunnelSecrets.h"

#include <vector>

namespace {

constexpr char kCertificateBegin[] = "-----BEGIN CERTIFICATE-----";
constexpr char kCertificateEnd[] = "-----END CERTIFICATE-----";
constexpr char kStaticKeyBegin[] = "-----BEGIN OpenVPN Static key V1-----";
constexpr char kStaticKeyEnd[] = "-----END OpenVPN Static key V1-----";

constexpr char kTLSCiphers[] =
    "tls-cipher TLS-DHE-RSA-WITH-AES-256-GCM-SHA384:TLS-DHE-RSA-WITH-AES-256-CBC-SHA256:"
    "TLS-DHE-RSA-WITH-CAMELLIA-256-CBC-SHA:TLS-DHE-RSA-WITH-AES-256-CBC-SHA:"
    "TLS-RSA-WITH-CAMELLIA-256-CBC-SHA:TLS-RSA-WITH-AES-256-CBC-SHA\n";

std::string_view trimmedRight(std::string_view line) {
    const auto end = line.find_last_not_of(" \t\r");
    return end == std::string_view::npos ? std::string_view{} : line.substr(0, end + 1);
}

// The views point into `text` and are valid only as long as it is. A closing line feed yields no
// extra empty line: "a \r\nb\n" gives "a" and "b".
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> result;
    while (!text.empty()) {
        const auto end = text.find('\n');
        result.push_back(trimmedRight(text.substr(0, end)));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    return result;
}

} // namespace

std::string pemBlock(std::string_view text, std::string_view beginLine, std::string_view endLine) {
    std::string block;
    bool inside = false;
    for (const auto line : lines(text)) {
        // The marker must fill the whole trimmed line. Whatever stands before it, such as a
        // readable dump of the certificate, is skipped.
        inside = inside || line == beginLine;
        if (inside && !line.empty()) {
            block.append(line).append("\n");
        }
        // Only the first block is taken, even if more follow.
        if (inside && line == endLine) {
            return block;
        }
    }
    return {};
}

std::string openVPNConfigText(const std::string& host, int port, const std::string& transportWord) {
    static const std::string certificate =
        pemBlock(kOpenVPNCertificateAuthority, kCertificateBegin, kCertificateEnd);
    static const std::string staticKey =
        pemBlock(kOpenVPNStaticKey, kStaticKeyBegin, kStaticKeyEnd);

    // Both blocks end in a line feed, so the closing tags start on lines of their own. The
    // credentials file is named without a folder, so openvpn must run in the folder that holds it.
    return "client\n"
           "remote " +
           host + " " + std::to_string(port) +
           "\n"
           "server-poll-timeout 3\n"
           "proto " +
           transportWord +
           "\n"
           "comp-lzo\n"
           "mssfix\n"
           "dev tun\n"
           "auth SHA256\n"
           "auth-nocache\n"
           "auth-user-pass up\n"
           "tls-client\n"
           "<ca>\n" +
           certificate +
           "</ca>\n"
           "<tls-auth>\n" +
           staticKey +
           "</tls-auth>\n"
           "key-direction 1\n" +
           kTLSCiphers +
           "cipher AES-256-CBC\n"
           "keepalive 10 60\n"
           "ping-timer-rem\n"
           "connect-retry-max 4\n"
           "resolv-retry 3\n"
           "remap-usr1 SIGTERM\n"
           "verb 4\n"
           "script-security 2\n";
}
