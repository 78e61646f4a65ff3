// A TCP relay on 127.0.0.1 that holds every byte for a while in each
// direction before passing it on: a slow network between a station and a
// server on one machine, where no network emulation of the kernel is at
// hand. Each connection to port() is relayed to the target port.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace bench {

class DelayedLink {
public:
    DelayedLink(int targetPort, std::chrono::microseconds delay) : target_(targetPort), delay_(delay)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 16) != 0)
            throw std::runtime_error("the relay cannot listen");
        socklen_t n = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        accepter_ = std::thread([this] { accept(); });
    }
    ~DelayedLink()
    {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        if (accepter_.joinable()) accepter_.join();
        for (auto& p : pipes_) p->stop();
        for (auto& t : threads_) t.join();
        for (auto& p : pipes_) ::close(p->from);
    }
    int port() const { return port_; }
    // Cuts every connection relayed so far, both ways, whatever is still on
    // its way in it (a network that fails); new connections are relayed.
    void cut()
    {
        std::lock_guard lock(pipesMutex_);
        for (auto& p : pipes_) p->stop();
    }
    // Silences every connection relayed so far, both ways: nothing more
    // passes, not even a close, and both ends keep their connection open (a
    // cable pulled, a machine that froze); new connections are relayed.
    void silence()
    {
        std::lock_guard lock(pipesMutex_);
        for (auto& p : pipes_) p->silence();
    }

private:
    // One direction of one connection: a reader that stamps what arrives and
    // a writer that sends it when its time has come.
    struct Pipe {
        int from, to;
        std::chrono::microseconds delay;
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<std::pair<std::chrono::steady_clock::time_point, std::string>> queue;
        bool ended = false;
        std::atomic<bool> silent{false};

        void read()
        {
            char buf[65536];
            for (;;) {
                const ssize_t n = ::recv(from, buf, sizeof buf, 0);
                std::lock_guard lock(mutex);
                if (n <= 0) {
                    ended = true;
                    ready.notify_all();
                    return;
                }
                if (silent) continue;
                queue.emplace_back(std::chrono::steady_clock::now() + delay, std::string(buf, size_t(n)));
                ready.notify_all();
            }
        }
        void write()
        {
            std::unique_lock lock(mutex);
            for (;;) {
                ready.wait(lock, [&] { return ended || !queue.empty(); });
                if (queue.empty()) break;
                auto [due, bytes] = std::move(queue.front());
                queue.pop_front();
                lock.unlock();
                std::this_thread::sleep_until(due);
                for (size_t sent = 0; sent < bytes.size() && !silent;) {
                    const ssize_t n = ::send(to, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0) break;
                    sent += size_t(n);
                }
                lock.lock();
            }
            if (!silent) ::shutdown(to, SHUT_WR);
        }
        void silence()
        {
            std::lock_guard lock(mutex);
            silent = true;
            queue.clear();
        }
        void stop()
        {
            ::shutdown(from, SHUT_RDWR);
            ::shutdown(to, SHUT_RDWR);
        }
    };

    static void noDelay(int fd)
    {
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }

    void accept()
    {
        while (!stopping_) {
            const int station = ::accept(listener_, nullptr, nullptr);
            if (station < 0) return;
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(uint16_t(target_));
            if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                ::close(station);
                ::close(server);
                continue;
            }
            noDelay(station);
            noDelay(server);
            std::lock_guard lock(pipesMutex_);
            for (auto [from, to] : {std::pair{station, server}, std::pair{server, station}}) {
                auto pipe = std::make_shared<Pipe>();
                pipe->from = from;
                pipe->to = to;
                pipe->delay = delay_;
                pipes_.push_back(pipe);
                threads_.emplace_back([pipe] { pipe->read(); });
                threads_.emplace_back([pipe] { pipe->write(); });
            }
        }
    }

    int target_;
    std::chrono::microseconds delay_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread accepter_;
    std::mutex pipesMutex_;
    std::vector<std::shared_ptr<Pipe>> pipes_;
    std::vector<std::thread> threads_;
};

} // namespace bench
