#pragma once

// The layout worker: the one thread on which web pages' pieces are laid out
// (WebLayout.h), so that no frame of the window waits for a layout, however
// long a piece takes. The layout engine is not thread-safe, so every engine
// is made, used and let go on this thread only, and nowhere else.
//
// A page registers what its pieces are laid out with (its style sheets, its
// base address, and the lookup of its pictures' sizes, which the worker
// calls and so must be safe from any thread) and gets an owner for it; it
// then hands pieces over one at a time. The worker lays them out in the
// order they came, pages taking turns by that order, and gives each result
// to the job's done (on the worker: it posts it to the main run loop). A
// page keeps only a few pieces with the worker at a time (WebPageView.h),
// so the queue holds no more than a few jobs for every page shown. A page
// that goes, or lays out with other styles, forgets its owner: its jobs not
// begun are dropped at once, a job under way ends as it would (its result
// for nobody), and its engine is let go on the worker.
//
// At the program's end the worker finishes the job under way (a piece's
// layout is bounded by its budget of work) and then waits for good, so that
// nothing it uses is torn down under it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "web/WebLayout.h"
#include "web/WebSource.h"

namespace web {

class WebLayoutWorker {
public:
    // What a page's pieces are laid out with.
    struct Setup {
        std::shared_ptr<const WebSource> styles;  // its styles: those of this part
        std::string base;
        WebLayoutEngine::PictureLookup pictures;  // called on the worker
        WebLayoutEngine::PieceText pieceText;     // called on the worker
    };
    // Called on the worker with the piece laid out.
    using Done = std::function<void(WebPieceLayout&& layout)>;

    static WebLayoutWorker& shared();

    // A new owner whose jobs are laid out with setup.
    std::uint64_t add(Setup setup);
    // The piece (of part, which it keeps while the job waits) laid out at the width.
    void submit(std::uint64_t owner, std::shared_ptr<const WebSource> part, const std::string* piece, double width,
                Done done);
    // The owner's jobs not begun dropped (its pieces are wanted at another width).
    void drop(std::uint64_t owner);
    // The owner's jobs not begun dropped, and its engine let go.
    void forget(std::uint64_t owner);

    // Jobs waiting, of every owner (for tests and benchmarks).
    std::size_t waiting() const;

    WebLayoutWorker();
    ~WebLayoutWorker();
    WebLayoutWorker(const WebLayoutWorker&) = delete;
    WebLayoutWorker& operator=(const WebLayoutWorker&) = delete;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace web
