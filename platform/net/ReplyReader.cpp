#include "ReplyReader.h"

#include <algorithm>

#include "HttpRequest.h"
#include "foundation/Activity.h"
#include "foundation/Thread.h"

namespace net {

ReplyReader& ReplyReader::shared() {
    static ReplyReader* instance = new ReplyReader;  // its thread may outlive any teardown order
    return *instance;
}

void ReplyReader::read(std::string key, std::function<bool()> read, std::function<void()> done) {
    enqueue(Job{std::move(key), std::move(read), std::move(done)});
}

void ReplyReader::run(std::function<void()> work) { enqueue(Job{{}, nullptr, std::move(work)}); }

void ReplyReader::enqueue(Job job) {
    {
        std::lock_guard lock(mutex_);
        // Asked again before its turn: only the newer value can still be shown.
        const auto older = job.key.empty() ? waiting_.end()
                                           : std::find_if(waiting_.begin(), waiting_.end(),
                                                          [&](const Job& waiting) { return waiting.key == job.key; });
        if (older != waiting_.end()) {
            older->read = std::move(job.read);
            older->done = std::move(job.done);
            ++record_.dropped;
            return;
        }
        waiting_.push_back(std::move(job));
        if (running_) return;
        running_ = true;
    }
    foundation::Thread::detach([this] { run(); }, "reply reader");
}

void ReplyReader::read(std::shared_ptr<HttpRequest> request) {
    std::string key = request->url();
    read(std::move(key), [request = std::move(request)] { return request->wanted() && request->readReply(); });
}

void ReplyReader::run() {
    for (;;) {
        std::function<bool()> read;
        std::function<void()> done;
        std::shared_ptr<foundation::activity::Waiter> release;
        {
            std::lock_guard lock(mutex_);
            if (held_) {
                release = release_ = std::make_shared<foundation::activity::Waiter>();
            } else if (waiting_.empty()) {
                running_ = false;
                return;
            } else {
                read = std::move(waiting_.front().read);
                done = std::move(waiting_.front().done);
                waiting_.pop_front();
            }
        }
        if (release) {
            release->wait(std::chrono::minutes(1));
            continue;
        }
        if (!read) {  // work to run, not a read
            done();
            continue;
        }
        const bool handedOn = read();
        read = nullptr;  // what it holds goes here, off the main thread
        {
            std::lock_guard lock(mutex_);
            if (handedOn) {
                ++record_.read;
                record_.lastThread = std::this_thread::get_id();
            } else {
                ++record_.dropped;
            }
        }
        if (done) done();
    }
}

void ReplyReader::holdForTesting(bool held) {
    std::shared_ptr<foundation::activity::Waiter> release;
    {
        std::lock_guard lock(mutex_);
        held_ = held;
        if (!held) release = std::move(release_);
    }
    if (release) release->wake();
}

ReplyReader::Record ReplyReader::record() const {
    std::lock_guard lock(mutex_);
    return record_;
}

}  // namespace net
