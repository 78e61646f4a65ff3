// The server's log: one line an event on standard error, which journald
// keeps under systemd (`journalctl -u zvserver`). Log-ins and refused
// log-ins with their address and user, sessions that end and the locks
// they freed, refused requests and the engine's errors. Never a password
// or a record's content: a line names what happened, to whom, from where.
#pragma once

#include <string>
#include <string_view>

namespace zv::server::log {

// Writes one line (whole, even when threads write at once). Outside
// systemd's journal it begins with the time; the journal adds its own.
void write(const std::string& line);

// Text a station sent (a user name, say), fit for one line: line breaks
// and tabs become spaces, other control characters '?', and it is cut after `most` bytes.
std::string clean(std::string_view text, size_t most = 120);

// A station's address as gRPC names its peer ("ipv4:10.0.0.5:51234"): the
// address without the transport and the port ("10.0.0.5").
std::string address(std::string_view peer);

} // namespace zv::server::log
