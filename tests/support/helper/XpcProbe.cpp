// probe <socket> <request hex>...: sends each request as the
// "request" data of one dictionary, one after the other, and prints
// "reply <response hex>" or "no reply" for each. Built signed, unsigned and
// wrongly signed to play clients the helper must refuse or serve.
#include "Platform/Xpc/XpcClientConnection.h"
#include "tests/support/helper/Hex.h"

#include <cstdio>
#include <future>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s socket [request-hex...]\n", argv[0]);
        return 2;
    }
    XpcClientConnection connection(argv[1], {});
    connection.resume();
    for (int i = 2; i < argc; ++i) {
        XpcDictionary message;
        message.setData("request", fromHex(argv[i]));
        std::promise<std::optional<XpcDictionary>> replied;
        connection.sendWithReply(message, [&replied](const std::optional<XpcDictionary>& reply) {
            replied.set_value(reply);
        });
        const auto reply = replied.get_future().get();
        std::printf(reply ? "reply %s\n" : "no reply\n",
                    reply ? toHex(reply->data("response")).c_str() : "");
    }
    return 0;
}
