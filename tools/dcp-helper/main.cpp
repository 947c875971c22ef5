// fabrion-dcp-helper INTERFACE: the one small program that may hold CAP_NET_RAW. It opens a raw socket on
// the interface the user chose, gives up every capability, and then only relays PROFINET discovery frames
// between that socket and its parent over the pipes:
//   first line on standard output: "ok MAC" or "error REASON" (then it ends with exit status 3);
//   then, both ways, frames as a 16-bit big-endian length followed by the frame's bytes.
// It sends only frames of EtherType 0x8892 whose source is the interface's own address, so the capability
// cannot be used for any other traffic. It ends when its parent closes standard input.

#include "platform/RawEthernet.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool writeAll(int fd, const std::uint8_t *data, std::size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        length -= std::size_t(n);
    }
    return true;
}

// Frames from the parent arrive in pieces; whole ones are taken off the front of `pending`.
void sendWholeFrames(std::vector<std::uint8_t> &pending, const RawEthernet::Socket &socket)
{
    std::size_t at = 0;
    while (pending.size() - at >= 2) {
        const std::size_t length = std::size_t(pending[at] << 8 | pending[at + 1]);
        if (pending.size() - at - 2 < length)
            break;
        const std::uint8_t *frame = pending.data() + at + 2;
        std::string error;
        if (length < 14 || length > RawEthernet::MaxFrame || !RawEthernet::isDiscoveryFrame(frame, length) ||
            std::memcmp(frame + 6, socket.mac.data(), 6) != 0)
            std::fprintf(stderr,
                         "fabrion-dcp-helper: refused a frame of %zu bytes that is not a discovery "
                         "frame of this interface\n",
                         length);
        else if (!RawEthernet::send(socket, frame, length, error))
            std::fprintf(stderr, "fabrion-dcp-helper: %s\n", error.c_str());
        at += 2 + length;
    }
    pending.erase(pending.begin(), pending.begin() + long(at));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fabrion-dcp-helper INTERFACE\n");
        return 2;
    }
    RawEthernet::Socket socket;
    std::string error;
    const bool opened = RawEthernet::open(argv[1], socket, error);
    std::string dropError;
    // Whatever happened, nothing after this point needs a capability.
    if (!RawEthernet::dropCapabilities(dropError) && opened) {
        std::printf("error %s\n", dropError.c_str());
        return 3;
    }
    if (!opened) {
        std::printf("error %s\n", error.c_str());
        return 3;
    }
    std::printf("ok %02x:%02x:%02x:%02x:%02x:%02x\n", socket.mac[0], socket.mac[1], socket.mac[2],
                socket.mac[3], socket.mac[4], socket.mac[5]);
    std::fflush(stdout);

    std::vector<std::uint8_t> pending;
    std::uint8_t buffer[RawEthernet::MaxFrame + 2];
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {socket.fd, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            std::uint8_t chunk[4096];
            const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (n <= 0 && !(n < 0 && errno == EINTR))
                return 0; // the parent is gone
            if (n > 0) {
                pending.insert(pending.end(), chunk, chunk + n);
                sendWholeFrames(pending, socket);
                if (pending.size() > 1 << 20)
                    return 1; // a parent that speaks nonsense
            }
        }
        if (fds[1].revents & POLLIN) {
            const long length = RawEthernet::receive(socket, buffer + 2, RawEthernet::MaxFrame, error);
            if (length < 0) {
                std::fprintf(stderr, "fabrion-dcp-helper: %s\n", error.c_str());
                return 1;
            }
            if (length > 0 && RawEthernet::isDiscoveryFrame(buffer + 2, std::size_t(length))) {
                buffer[0] = std::uint8_t(length >> 8);
                buffer[1] = std::uint8_t(length & 0xFF);
                if (!writeAll(STDOUT_FILENO, buffer, std::size_t(length) + 2))
                    return 0;
            }
        }
    }
}
