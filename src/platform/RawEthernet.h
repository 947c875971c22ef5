#pragma once

// A raw Ethernet socket on one interface, for the PROFINET discovery frames (EtherType 0x8892). Plain C++
// without Qt: the small privileged helper that holds the capability to open it links nothing else.
// Opening needs CAP_NET_RAW; the caller drops every capability right after.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace RawEthernet {

inline constexpr std::uint16_t DiscoveryEtherType = 0x8892;
inline constexpr std::size_t MaxFrame = 1518; // untagged 1514 plus one VLAN tag

struct Socket {
    int fd = -1;
    int interfaceIndex = 0;
    std::array<std::uint8_t, 6> mac{};
};

// Opens a socket that sees every frame on `interfaceName`. On failure returns false with the reason.
bool open(const std::string &interfaceName, Socket &socket, std::string &error);
void close(Socket &socket);

// True when `frame` carries EtherType 0x8892, directly or behind one VLAN tag.
bool isDiscoveryFrame(const std::uint8_t *frame, std::size_t length);

// Sends one frame as it stands; false with the reason when the kernel refuses it.
bool send(const Socket &socket, const std::uint8_t *frame, std::size_t length, std::string &error);

// Reads one frame received from the cable (frames this host sent are skipped: returns 0 for them).
// Returns the length, 0 for a frame to ignore, -1 on error (with the reason).
long receive(const Socket &socket, std::uint8_t *buffer, std::size_t capacity, std::string &error);

// Gives up every capability of the process, once the socket is open.
bool dropCapabilities(std::string &error);

} // namespace RawEthernet
