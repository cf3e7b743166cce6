#pragma once
// One turn of a simulator's server loop, shared by its modes.

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Waits up to timeoutMs for the listening socket and the clients, takes a new
// client, and hands each client's received bytes to onBytes(client, data,
// size). A client whose peer went away is closed and keeps fd -1 until
// DropClosed. True when a client was taken.
template <typename TClient, typename TOnBytes>
bool ServeTurn(int server, std::vector<std::unique_ptr<TClient>>& clients, int timeoutMs, TOnBytes onBytes)
{
  std::vector<pollfd> fds{{server, POLLIN, 0}};
  for (auto& c : clients)
    fds.push_back({c->fd, POLLIN, 0});
  ::poll(fds.data(), fds.size(), timeoutMs);
  bool accepted = false;
  if (fds[0].revents & POLLIN) {
    const int fd = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
      auto c = std::make_unique<TClient>();
      c->fd = fd;
      clients.push_back(std::move(c));
      accepted = true;
    }
  }
  for (size_t i = 1; i < fds.size(); ++i) {
    TClient& c = *clients[i - 1];
    if (c.fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
      continue;
    uint8_t buf[65536];
    const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
    if (n <= 0) {
      ::close(c.fd);
      c.fd = -1;
      continue;
    }
    onBytes(c, buf, size_t(n));
  }
  return accepted;
}

// Forgets the clients whose connection ended.
template <typename TClient>
void DropClosed(std::vector<std::unique_ptr<TClient>>& clients)
{
  clients.erase(std::remove_if(clients.begin(), clients.end(), [](const auto& c) { return c->fd < 0; }),
                clients.end());
}
