/*
 * ReplyReader's queue and reader threads. read(), work() and letGo() wrap their input in a Job and
 * pass it to enqueue(), which, under mutex_, first drops unwanted jobs if there is no room, then
 * appends the job and starts a detached reader when every running reader is busy. Each reader runs
 * serveJobs(), taking jobs from the front until the queue is empty, and then ends. runJob()
 * carries out each kind of job and counts it in record_, and holdForTesting() parks readers until
 * they are released.
 */
#include "ReplyReader.h"

#include <algorithm>

#include "HttpRequest.h"
#include "foundation/Thread.h"

namespace net {

ReplyReader& ReplyReader::shared() {
    static ReplyReader* instance = new ReplyReader;  // its threads may outlive any teardown order
    return *instance;
}

bool ReplyReader::read(std::shared_ptr<HttpRequest> request) {
    if (!request) return false;
    Job job;
    job.kind = Job::Kind::Read;
    // The body size is read before the request is moved into the job. It counts against
    // kMostWaitingBytes and is subtracted again when the job leaves the queue, whether a reader
    // takes it or it is dropped.
    job.bytes = request->bodySize();
    job.request = std::move(request);
    return enqueue(job);
}

bool ReplyReader::work(std::weak_ptr<const void> owner, std::function<void()> work) {
    // An empty function queues nothing but still reports success, so the caller does not treat it
    // as refused.
    if (!work) return true;
    Job job;
    job.kind = Job::Kind::Work;
    job.owner = std::move(owner);
    job.work = std::move(work);
    return enqueue(job);
}

void ReplyReader::enqueueLetGo(Job job) {
    if (!enqueue(job)) {
        // No room: freed here, which is where it would have been freed anyway.
        job = Job();
    }
}

void ReplyReader::dropUnwantedLocked(std::vector<Job>& dropped) {
    auto unwanted = [](const Job& job) {
        // LetGo jobs fall through to false: a value to free is never dropped here.
        if (job.kind == Job::Kind::Read) return !job.request->wanted();
        if (job.kind == Job::Kind::Work) return job.owner.expired();
        return false;
    };
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (!unwanted(*it)) {
            ++it;
            continue;
        }
        if (it->kind == Job::Kind::Read) {
            ++record_.dropped;
            waitingBytes_ -= it->bytes;
        } else {
            ++record_.workDropped;
        }
        dropped.push_back(std::move(*it));
        it = waiting_.erase(it);
    }
}

bool ReplyReader::enqueue(Job& job) {
    std::vector<Job> dropped;  // let go of outside the lock
    bool startReader = false;
    {
        std::lock_guard lock(mutex_);
        const auto fits = [&] {
            return waiting_.size() < kMostWaiting && waitingBytes_ + job.bytes <= kMostWaitingBytes;
        };
        // Jobs nobody waits for any more make room first.
        if (!fits()) dropUnwantedLocked(dropped);
        if (!fits()) {
            // A refused LetGo is not counted, because enqueueLetGo frees it where it is.
            if (job.kind != Job::Kind::LetGo) ++record_.refused;
            return false;
        }
        waitingBytes_ += job.bytes;
        waiting_.push_back(std::move(job));
        // A new reader only when every running one has a job of its own.
        if (readers_ < kReaders && readers_ - busyReaders_ < waiting_.size()) {
            ++readers_;
            startReader = true;
        }
    }
    if (startReader) foundation::Thread::detach([this] { serveJobs(); }, "reply reader");
    return true;
}

void ReplyReader::serveJobs() {
    for (;;) {
        Job job;
        std::shared_ptr<foundation::activity::Waiter> release;
        {
            std::lock_guard lock(mutex_);
            // A held reader stays counted in readers_ and waits at most a minute per round,
            // rechecking held_ each time.
            if (held_) {
                release = std::make_shared<foundation::activity::Waiter>();
                heldReaders_.push_back(release);
            } else if (waiting_.empty()) {
                // The empty check and the decrement share one lock, so a job queued just after
                // this point sees the lower count and starts a reader of its own.
                --readers_;
                return;
            } else {
                job = std::move(waiting_.front());
                waiting_.erase(waiting_.begin());
                waitingBytes_ -= job.bytes;
                ++busyReaders_;
                record_.mostReading = std::max(record_.mostReading, busyReaders_);
            }
        }
        if (release) {
            release->wait(std::chrono::minutes(1));
            continue;
        }
        runJob(job);
        // The job is reset before the lock is taken, so its destructor never runs under mutex_.
        job = Job();  // what it held goes here, off the main thread
        std::lock_guard lock(mutex_);
        --busyReaders_;
    }
}

void ReplyReader::runJob(Job& job) {
    switch (job.kind) {
    case Job::Kind::LetGo:
        return;
    case Job::Kind::Work: {
        const bool ownerThere = !job.owner.expired();
        if (ownerThere) job.work();
        std::lock_guard lock(mutex_);
        ++(ownerThere ? record_.worked : record_.workDropped);
        if (ownerThere) record_.lastThread = std::this_thread::get_id();
        return;
    }
    case Job::Kind::Read: {
        // An unwanted request skips readReply and is counted as dropped.
        const bool handedOn = job.request->wanted() && job.request->readReply();
        std::lock_guard lock(mutex_);
        if (handedOn) {
            ++record_.read;
            record_.lastThread = std::this_thread::get_id();
        } else {
            ++record_.dropped;
        }
        return;
    }
    }
}

void ReplyReader::countParse() {
    std::lock_guard lock(mutex_);
    ++record_.parsed;
}

void ReplyReader::countRead() {
    std::lock_guard lock(mutex_);
    ++record_.read;
    record_.lastThread = std::this_thread::get_id();
}

void ReplyReader::holdForTesting(bool held) {
    std::vector<std::shared_ptr<foundation::activity::Waiter>> release;
    {
        std::lock_guard lock(mutex_);
        held_ = held;
        if (!held) release.swap(heldReaders_);
    }
    for (auto& r : release) r->wake();
}

ReplyReader::Record ReplyReader::record() const {
    std::lock_guard lock(mutex_);
    return record_;
}

}  // namespace net
