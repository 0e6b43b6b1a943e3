/*
 * Answers the test web service's requests: handlers under "/__" change or report the state of the
 * service, the others build replies from the fixture. An API or page handler makes its normal
 * reply first and hands it to send(), where the gate and the current scenario decide what really
 * goes out. The scenario, the gate, the counters and the request log are shared by all handlers,
 * and httplib runs these on several threads. The handlers capture this object, so it must live as
 * long as the server can call them.
 */
#include "tests/support/webservice/ApiRoutes.h"

#include "tests/support/webservice/SlowReplies.h"

#include <algorithm>
#include <exception>
#include <string>

namespace {

const char kJson[] = "application/json";

// The status is 200 even when the fixture refuses something, such as a wrong password; the refusal
// is told in the body only.
Reply jsonReply(const nlohmann::json& body) {
    return {200, kJson, body.dump()};
}

// A missing field becomes an empty text, so the fixture refuses it like any other wrong input
// instead of the handler failing.
std::string formValue(const httplib::Request& request, const char* key) {
    return request.has_param(key) ? request.get_param_value(key) : std::string();
}

const char kPage[] = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Kavrin</title>"
                     "</head><body><h1>Kavrin development service</h1></body></html>\n";

} // namespace

ApiRoutes::ApiRoutes(const FixtureData& fixture, const FlagImages& flags)
    : fixture_(fixture), flags_(flags) {}

// Turns the normal reply into what the scenario wants. A list passes the gate before the scenario
// is read, so a scenario set while the list is held already applies to it when it is released.
void ApiRoutes::send(httplib::Response& response, RouteKind kind, Reply normal) const {
    if (kind == RouteKind::List) {
        listGate_.pass();
    }
    // The name is kept in a local copy, so the test and the sending use the same scenario even if
    // another request switches it meanwhile. Flags and pages are not slowed; they go on to apply()
    // below.
    if (const std::string slow = scenario_.name();
        isSlowReplyScenario(slow) && (kind == RouteKind::List || kind == RouteKind::Form)) {
        sendSlowly(slow, normal, response, droppedReplies_);
        return;
    }
    const Reply reply = scenario_.apply(kind, std::move(normal));
    response.status = reply.status;
    response.set_content(reply.body, reply.contentType.c_str());
}

void ApiRoutes::install(httplib::Server& server) {
    // Replies go out uncompressed: compressing large lists (brotli, which Qt
    // asks for) would cost the service more than the client spends on them.
    server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
        // The server owns the request object; only the handler's view is const.
        const_cast<httplib::Request&>(request).headers.erase("Accept-Encoding");
        // Unhandled lets httplib go on to the routes below; Handled would end the request here.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // The logger sees each request once its body has been read.
    server.set_logger([this](const httplib::Request& request, const httplib::Response&) {
        // Matches only at the start of the path: "/__held" gives 0 and is left out, "/login.php"
        // gives npos and is recorded. Without this a test that asks for the log or the held count
        // would change what it reads.
        if (request.path.rfind("/__", 0) != 0) {
            requests_.record(request);
        }
    });

    server.Post(
        "/__scenario", [this](const httplib::Request& request, httplib::Response& response) {
            // An unknown name leaves both the scenario and the request log as they were.
            if (!Scenario::isKnown(request.body)) {
                response.status = 400;
                response.set_content("unknown scenario: " + request.body + "\n", "text/plain");
                return;
            }
            // Only the scenario and the log start anew here; the count of generated servers, the
            // gate and the dropped replies keep their values.
            scenario_.set(request.body);
            requests_.clear();
            response.set_content("ok\n", "text/plain");
        });
    server.Post("/__servers", [this](const httplib::Request& request, httplib::Response& response) {
        try {
            // A negative count becomes 0, which means the fixture's own servers. For a text
            // without a number or one too large for an int, stoi throws before the assignment, so
            // the old count stays and the client gets 400.
            generatedServers_ = std::max(0, std::stoi(request.body));
            response.set_content("ok\n", "text/plain");
        } catch (const std::exception&) {
            response.status = 400;
            response.set_content("not a count: " + request.body + "\n", "text/plain");
        }
    });
    server.Get("/__last_request", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(requests_.lastAsJson(), kJson);
    });
    server.Get("/__requests", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(requests_.pathsAsJson(), kJson);
    });
    server.Post("/__hold", [this](const httplib::Request&, httplib::Response& response) {
        listGate_.holdNext();
        response.set_content("ok\n", "text/plain");
    });
    server.Post("/__release", [this](const httplib::Request&, httplib::Response& response) {
        listGate_.release();
        response.set_content("ok\n", "text/plain");
    });
    server.Get("/__dropped", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::to_string(droppedReplies_) + "\n", "text/plain");
    });
    server.Get("/__held", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::to_string(listGate_.held()) + "\n", "text/plain");
    });

    // The group in the pattern is the protocol, so "/openvpnall/webservice/udp.php" asks the
    // fixture for "udp" and other names find no route here.
    server.Get(R"(/openvpnall/webservice/(tcp|udp|pptp|l2tp)\.php)",
               [this](const httplib::Request& request, httplib::Response& response) {
                   const std::string protocol = request.matches[1].str();
                   // Read once, so the comparison and the generated list use the same number while
                   // another request may change it.
                   const int generated = generatedServers_;
                   send(response, RouteKind::List,
                        jsonReply(generated > 0 ? fixture_.generatedList(protocol, generated)
                                                : fixture_.protocolList(protocol)));
               });
    server.Get(R"(/openvpnall/admin/country/(.+)\.png)",
               [this](const httplib::Request& request, httplib::Response& response) {
                   const auto bytes = flags_.png(request.matches[1].str());
                   // The 404 goes through send() as well, so the scenario has its say over missing
                   // flags too.
                   if (!bytes) {
                       send(response, RouteKind::Flag, {404, "text/html", "Not Found"});
                       return;
                   }
                   send(response, RouteKind::Flag, {200, "image/png", *bytes});
               });

    // The pattern takes one or more slashes in front and any number behind, so "/serverlist.php"
    // and "//serverlist.php/" both end up here.
    server.Post(R"(/+serverlist\.php/*)",
                [this](const httplib::Request&, httplib::Response& response) {
                    send(response, RouteKind::Form, jsonReply(fixture_.serverList()));
                });
    // The fields here are "uemail" and "upwd", unlike the plain "email" of the sign-up and the
    // password reset.
    server.Post(R"(/+login\.php/*)", [this](const httplib::Request& request,
                                            httplib::Response& response) {
        send(response, RouteKind::Form,
             jsonReply(fixture_.signIn(formValue(request, "uemail"), formValue(request, "upwd"))));
    });
    server.Post(R"(/+addfreeclient\.php/*)", [this](const httplib::Request& request,
                                                    httplib::Response& response) {
        send(response, RouteKind::Form,
             jsonReply(fixture_.signUp(formValue(request, "email"), formValue(request, "name"))));
    });
    server.Post(R"(/+fgpwd\.php/*)",
                [this](const httplib::Request& request, httplib::Response& response) {
                    send(response, RouteKind::Form,
                         jsonReply(fixture_.passwordReset(formValue(request, "email"))));
                });
    server.Post(
        R"(/+liveip\.php/*)", [this](const httplib::Request& request, httplib::Response& response) {
            send(response, RouteKind::Form, jsonReply(fixture_.publicAddress(request.remote_addr)));
        });
    server.Post(R"(/+check/*)", [this](const httplib::Request&, httplib::Response& response) {
        send(response, RouteKind::Form, {200, "text/plain", "reachable"});
    });

    // The empty first choice in the group makes "/" itself match, beside "/support" and
    // "/support/"; they share one page.
    server.Get(R"(/(|support|billing|affiliate-program)/?)",
               [this](const httplib::Request&, httplib::Response& response) {
                   send(response, RouteKind::Page, {200, "text/html; charset=utf-8", kPage});
               });
}
