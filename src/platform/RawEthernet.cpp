/*
 * Wraps an AF_PACKET raw socket bound to one interface. open resolves the name to an index, binds
 * to it and reads the interface's hardware address into the Socket. send and receive then move
 * whole frames through that descriptor, and close releases it. isDiscoveryFrame checks a buffer's
 * EtherType, and dropCapabilities clears the capability sets once the socket exists. Each failure
 * comes back as text naming the step, followed by the errno message.
 */
#include "platform/RawEthernet.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/capability.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace RawEthernet {

namespace {

std::string reason(const char *what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

std::uint16_t etherTypeAt(const std::uint8_t *frame, std::size_t at)
{
    return std::uint16_t((frame[at] << 8) | frame[at + 1]);
}

} // namespace

bool open(const std::string &interfaceName, Socket &socket, std::string &error)
{
    // IFNAMSIZ counts the terminating zero, so the name must be shorter; this lets the memcpy into
    // the zeroed ifr_name below keep that zero.
    if (interfaceName.empty() || interfaceName.size() >= IFNAMSIZ) {
        error = "no interface named \"" + interfaceName + "\"";
        return false;
    }
    const int index = int(if_nametoindex(interfaceName.c_str()));
    if (index == 0) {
        error = "no interface named \"" + interfaceName + "\"";
        return false;
    }
    // Every protocol, not only 0x8892: a VLAN-tagged answer arrives as 0x8100 when the card does not strip
    // the tag, and the filter below keeps only discovery frames.
    const int fd = ::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ALL));
    if (fd < 0) {
        error = reason("cannot open a raw Ethernet socket");
        return false;
    }
    // Binding to the index limits the socket to frames of this one interface.
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(ETH_P_ALL);
    address.sll_ifindex = index;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) < 0) {
        error = reason(("cannot bind to " + interfaceName).c_str());
        ::close(fd);
        return false;
    }
    ifreq request{};
    std::memcpy(request.ifr_name, interfaceName.c_str(), interfaceName.size());
    if (::ioctl(fd, SIOCGIFHWADDR, &request) < 0) {
        error = reason(("cannot read the hardware address of " + interfaceName).c_str());
        ::close(fd);
        return false;
    }
    socket.fd = fd;
    socket.interfaceIndex = index;
    std::memcpy(socket.mac.data(), request.ifr_hwaddr.sa_data, 6);
    return true;
}

void close(Socket &socket)
{
    if (socket.fd >= 0)
        ::close(socket.fd);
    // The reset makes a second close, or a close on a Socket never opened, touch no descriptor.
    socket.fd = -1;
}

bool isDiscoveryFrame(const std::uint8_t *frame, std::size_t length)
{
    if (length < 14)
        return false;
    // The EtherType follows two 6-byte addresses; behind an 802.1Q tag (0x8100) the real type
    // moves four bytes on, hence the 18-byte minimum.
    const std::uint16_t type = etherTypeAt(frame, 12);
    if (type == DiscoveryEtherType)
        return true;
    return type == 0x8100 && length >= 18 && etherTypeAt(frame, 16) == DiscoveryEtherType;
}

bool send(const Socket &socket, const std::uint8_t *frame, std::size_t length, std::string &error)
{
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_ifindex = socket.interfaceIndex;
    address.sll_halen = 6;
    // The link-layer destination is taken from the frame's first six bytes, its destination MAC.
    std::memcpy(address.sll_addr, frame, 6);
    const ssize_t sent =
        ::sendto(socket.fd, frame, length, 0, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    if (sent != ssize_t(length)) {
        error = sent < 0 ? reason("cannot send the frame") : "the frame was sent only in part";
        return false;
    }
    return true;
}

long receive(const Socket &socket, std::uint8_t *buffer, std::size_t capacity, std::string &error)
{
    sockaddr_ll from{};
    socklen_t fromLength = sizeof from;
    const ssize_t got =
        ::recvfrom(socket.fd, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr *>(&from), &fromLength);
    if (got < 0) {
        // An interrupted or empty non-blocking read returns 0, meaning nothing to use, rather than
        // an error.
        if (errno == EINTR || errno == EAGAIN)
            return 0;
        error = reason("cannot receive");
        return -1;
    }
    // PACKET_OUTGOING marks this host's own transmissions, which an ETH_P_ALL socket also sees.
    if (from.sll_pkttype == PACKET_OUTGOING || std::size_t(got) > capacity)
        return 0;
    return long(got);
}

bool dropCapabilities(std::string &error)
{
    // Version 3 takes two data structs for the capability bits; all-zero data clears the
    // effective, permitted and inheritable sets of the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capset, &header, data) != 0) {
        error = reason("cannot give up the capabilities");
        return false;
    }
    return true;
}

} // namespace RawEthernet
