#pragma once

#include "tests/support/webservice/Scenario.h"

#include <httplib.h>

#include <atomic>
#include <string>

// Replies that come too slowly to be of use: under "trickle" one byte every
// 100 ms, under "stall" half of the body and then nothing until the service
// stops. A trickle ends when the client has gone; `dropped` counts those.
bool isSlowReplyScenario(const std::string& scenario);
void sendSlowly(const std::string& scenario, const Reply& reply, httplib::Response& response,
                std::atomic<int>& dropped);
