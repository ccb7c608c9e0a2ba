#pragma once

#include <set>

namespace tarvex::test {

// A TCP port on 127.0.0.1 that nobody listens on at the moment, chosen so that only another server can take
// it before the caller binds it.
int FreePort();
// Whether a server listens on 127.0.0.1:port.
bool Listens(int port);
// The client ports of the connections now established to the server on 127.0.0.1:port, as the kernel lists
// them (/proc/net/tcp).
std::set<int> ClientPortsOf(int port);

} // namespace tarvex::test
