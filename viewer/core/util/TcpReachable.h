#pragma once

// Whether a host accepts TCP connections on a port: its first IPv4 address is tried with a
// time-out in milliseconds. The asynchronous form runs the test on a thread of its own, so
// that a window waiting for the answer keeps drawing.

#include <future>
#include <string>

namespace viewer {

// 1 when a connection was made within `timeoutMs`, else 0 (unknown host, refusal, time-out).
int TcpReachable(const std::string& host, int port, int timeoutMs);

std::future<int> TcpReachableAsync(const std::string& host, int port, int timeoutMs);

} // namespace viewer
