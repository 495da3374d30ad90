/*
 * Runs every queued layout on one detached thread, started by the first accepted submit, which
 * alone owns the engines. add, submit, drop and forget touch only the queue, setups and forgotten
 * list under the mutex, while engines are touched by the thread only. Each turn the thread first
 * lets go of forgotten owners' engines, then takes the oldest job or waits on a Waiter that the
 * next submit or forget wakes. The destructor sets stopping, and the thread clears its engines and
 * then parks for good, still holding the shared State.
 */
#include "web/WebLayoutWorker.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "foundation/Activity.h"
#include "foundation/Thread.h"

namespace web {

namespace {

// The job holds part so that the text piece belongs to stays alive while the job waits in the
// queue.
struct Job {
    std::uint64_t owner = 0;
    std::shared_ptr<const WebSource> part;
    const std::string* piece = nullptr;
    double width = 0;
    WebLayoutWorker::Done done;
};

}  // namespace

struct WebLayoutWorker::State {
    mutable std::mutex mutex;
    std::deque<Job> queue;
    std::unordered_map<std::uint64_t, std::shared_ptr<const Setup>> setups;
    // Owners forgotten whose engines the worker still has to let go.
    std::vector<std::uint64_t> forgotten;
    // The worker's wait for a job, while it waits.
    std::shared_ptr<foundation::activity::Waiter> waiter;
    // Owners start at 1, so the owner 0 of a default Job is never a registered one.
    std::uint64_t nextOwner = 1;
    bool started = false;
    bool stopping = false;
    bool parked = false;
    std::condition_variable parkedChanged;

    // The worker's own: engines are made, used and let go there only.
    std::unordered_map<std::uint64_t, std::unique_ptr<WebLayoutEngine>> engines;

    // Wakes a waiting worker once; resetting the waiter makes later calls do nothing until the
    // worker waits again. The caller holds mutex.
    void wakeLocked() {
        if (waiter) waiter->wake();
        waiter.reset();
    }

    // State comes by shared_ptr, so it outlives the WebLayoutWorker whose destructor stops this
    // loop.
    static void run(const std::shared_ptr<State>& s) {
        for (;;) {
            Job job;
            std::shared_ptr<const Setup> setup;
            std::shared_ptr<foundation::activity::Waiter> wait;
            std::vector<std::uint64_t> drop;
            bool stop = false;
            {
                std::lock_guard lock(s->mutex);
                // Forgotten owners are taken every turn, even when stopping, and their engines are
                // erased below, outside the lock.
                drop.swap(s->forgotten);
                stop = s->stopping;
                if (!stop && !s->queue.empty()) {
                    job = std::move(s->queue.front());
                    s->queue.pop_front();
                    if (auto it = s->setups.find(job.owner); it != s->setups.end()) setup = it->second;
                } else if (!stop) {
                    // The waiter is published under the same lock as the empty-queue check, so any
                    // submit after this sees it and wakes it.
                    wait = std::make_shared<foundation::activity::Waiter>();
                    s->waiter = wait;
                }
            }
            for (const auto owner : drop) s->engines.erase(owner);
            if (stop) break;
            if (wait) {
                // A timeout only waits again; the loop ends on wake, and the next turn reads the
                // queue afresh.
                while (!wait->wait(std::chrono::minutes(1))) {
                }
                continue;
            }
            // A job whose owner has no setup is skipped, and its done is never called.
            if (!setup) continue;
            auto& engine = s->engines[job.owner];
            // The engine is made on the owner's first job; a Setup without styles gives it an
            // empty style text.
            if (!engine) {
                engine = std::make_unique<WebLayoutEngine>(setup->styles ? setup->styles->styles : std::string(),
                                                           setup->base, setup->pictures);
                if (setup->pieceText) engine->setPieceText(setup->pieceText);
            }
            WebPieceLayout layout = engine->layout(*job.piece, job.width);
            // done runs with no lock held, so it may call submit, drop or forget.
            job.done(std::move(layout));
            // An owner forgotten meanwhile is in `forgotten`: its engine goes at the next turn.
        }
        // The program ends: what the engines hold goes while the engine's
        // own tables are still there, then the worker waits for good.
        s->engines.clear();
        {
            std::lock_guard lock(s->mutex);
            s->parked = true;
        }
        s->parkedChanged.notify_all();
        foundation::activity::Waiter never;
        for (;;) never.wait(std::chrono::hours(1));
    }
};

WebLayoutWorker& WebLayoutWorker::shared() {
    static WebLayoutWorker worker;
    return worker;
}

WebLayoutWorker::WebLayoutWorker() : state_(std::make_shared<State>()) {}

WebLayoutWorker::~WebLayoutWorker() {
    std::unique_lock lock(state_->mutex);
    // A worker that never got a submit has no thread to stop.
    if (!state_->started) return;
    state_->stopping = true;
    state_->queue.clear();
    state_->wakeLocked();
    // The job under way ends within its budget; the program does not wait longer than this.
    state_->parkedChanged.wait_for(lock, std::chrono::seconds(1), [&] { return state_->parked; });
}

// Each Setup sits behind a shared_ptr, so a job under way keeps it even after forget erases it
// here.
std::uint64_t WebLayoutWorker::add(Setup setup) {
    std::lock_guard lock(state_->mutex);
    const std::uint64_t owner = state_->nextOwner++;
    state_->setups.emplace(owner, std::make_shared<const Setup>(std::move(setup)));
    return owner;
}

void WebLayoutWorker::submit(std::uint64_t owner, std::shared_ptr<const WebSource> part, const std::string* piece,
                             double width, Done done) {
    std::lock_guard lock(state_->mutex);
    // A refused submit returns silently, and its done is never called.
    if (state_->stopping || !piece || !state_->setups.count(owner)) return;
    state_->queue.push_back({owner, std::move(part), piece, width, std::move(done)});
    if (!state_->started) {
        state_->started = true;
        foundation::Thread::detach([s = state_] { State::run(s); }, "web layout");
    }
    state_->wakeLocked();
}

void WebLayoutWorker::drop(std::uint64_t owner) {
    // Declared before the lock guard, so the jobs moved here are destroyed only after the mutex is
    // released.
    std::deque<Job> dropped;  // let go outside the lock
    std::lock_guard lock(state_->mutex);
    for (auto& job : state_->queue) {
        if (job.owner == owner) dropped.push_back(std::move(job));
    }
    // A moved-from Job keeps its owner, so this erases exactly the entries moved above.
    std::erase_if(state_->queue, [&](const Job& job) { return job.owner == owner; });
}

void WebLayoutWorker::forget(std::uint64_t owner) {
    std::deque<Job> dropped;  // let go outside the lock
    std::shared_ptr<const Setup> setup;
    {
        std::lock_guard lock(state_->mutex);
        auto it = state_->setups.find(owner);
        if (it == state_->setups.end()) return;
        setup = std::move(it->second);
        state_->setups.erase(it);
        for (auto& job : state_->queue) {
            if (job.owner == owner) dropped.push_back(std::move(job));
        }
        std::erase_if(state_->queue, [&](const Job& job) { return job.owner == owner; });
        // Only the worker may touch engines, so the owner is left for its next turn, and the wake
        // makes that turn happen even when it is idle.
        state_->forgotten.push_back(owner);
        if (state_->started) state_->wakeLocked();
    }
}

std::size_t WebLayoutWorker::waiting() const {
    std::lock_guard lock(state_->mutex);
    return state_->queue.size();
}

}  // namespace web
