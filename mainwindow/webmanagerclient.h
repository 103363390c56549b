#pragma once

#include <chrono>

namespace WebManagerClient
{
// How long a request to the web manager may wait for its answer. A variable so that
// the tests can wait less.
extern std::chrono::milliseconds requestTimeout;
// The interval of the status poll.
constexpr std::chrono::milliseconds statusInterval{1000};
}
