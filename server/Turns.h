// A few at once: work that takes much memory or time (a password check, an
// SQL statement) runs at most `most` at a time; the rest wait for a turn
// while their station waits, and the most that ran at once is kept.
#pragma once

#include <grpcpp/server_context.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zv::server {

class Turns {
public:
    explicit Turns(int most) : most_(most) {}

    class Turn {
    public:
        explicit Turn(Turns* turns) : turns_(turns) {}
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        ~Turn()
        {
            if (!turns_) return;
            {
                std::lock_guard lock(turns_->mutex_);
                --turns_->running_;
            }
            turns_->turn_.notify_one();
        }
        // False when the station gave up before its turn came.
        explicit operator bool() const { return turns_ != nullptr; }

    private:
        Turns* turns_;
    };

    // Waits for a turn while the station's call lasts.
    Turn take(const grpc::ServerContext& ctx)
    {
        std::unique_lock lock(mutex_);
        while (running_ >= most_) {
            if (ctx.IsCancelled()) return Turn(nullptr);
            turn_.wait_for(lock, std::chrono::milliseconds(100));
        }
        mostAtOnce_ = std::max(mostAtOnce_, ++running_);
        return Turn(this);
    }
    int mostAtOnce()
    {
        std::lock_guard lock(mutex_);
        return mostAtOnce_;
    }

private:
    const int most_;
    std::mutex mutex_;
    std::condition_variable turn_;
    int running_ = 0;
    int mostAtOnce_ = 0;
};

} // namespace zv::server
