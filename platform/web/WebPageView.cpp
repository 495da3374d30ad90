#include "web/WebPageView.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string_view>

#include "foundation/Dispatch.h"
#include "web/WebLayoutWorker.h"

namespace web {

namespace {

WebPageView::PictureSource& pictureSource() {
    static WebPageView::PictureSource source;
    return source;
}

WebPageView::PictureCancel& pictureCancel() {
    static WebPageView::PictureCancel cancel;
    return cancel;
}

// How far from sight pieces are laid out ahead of the rider, in views:
// below, and above (so that a piece is measured before it comes into sight
// from above and what is on screen does not move when it does).
constexpr double kViewsAhead = 2;
constexpr double kViewsBehind = 1;
// Pieces wholly beyond this many views above or below sight are let go.
constexpr double kViewsKeptAbove = 3;
constexpr double kViewsKeptBelow = 4;
// Pictures drawn within this many views of sight are held, within this
// many asked for, and this many asked for at most at a time.
constexpr double kPictureViews = 1;
constexpr double kAskViews = 2;
constexpr std::size_t kMostAsked = 32;
// The most pictures held between their arrival and their pieces' new layout.
constexpr std::size_t kPicturesArriving = 4;
// The most pieces of a page on the layout worker at a time: one laid out,
// one waiting, so that the worker never waits for the main run loop, and
// what the rider scrolls to next is never behind many others.
constexpr std::size_t kPiecesOnWorker = 2;
// The work the pieces handed to the layout worker in a frame may take: a
// piece's whole budget (it is the share of its budget a piece took), a
// quarter of it for a piece that shows nothing (elements hidden, pictures
// of no size yet). Each of those brings the next into sight, so a page of
// megabytes of them would have the worker, shared by every web view, lay
// it all out at once, for nothing the rider sees; a page built to be slow
// is laid out a piece a frame, as long as each takes anyway. An ordinary
// piece takes a hundredth of it; paced so, a megabyte of pieces that show
// nothing passes within a second.
constexpr double kFrameWork = 1;
constexpr double kEmptyPieceWork = 0.25;
constexpr double kFrameSeconds = 1.0 / 60;
// Until a piece was measured: points per byte of the page (a line of
// 20 points per line of Chinese text at 15 points a character).
constexpr double kLinePoints = 20;
constexpr double kCharacterPoints = 15;
constexpr double kCharacterBytes = 3;

std::size_t heldTextBytes(const std::string& text) { return text.capacity() > 15 ? text.capacity() + 1 : 0; }

// About what a laid-out piece takes in memory.
std::size_t layoutBytes(const WebPieceLayout& layout) {
    std::size_t bytes = sizeof(WebPieceLayout) + layout.paints.capacity() * sizeof(WebPaint) +
                        layout.links.capacity() * sizeof(WebLink) + layout.pictures.capacity() * sizeof(std::string);
    for (const auto& paint : layout.paints) bytes += heldTextBytes(paint.text);
    for (const auto& link : layout.links) bytes += heldTextBytes(link.url);
    for (const auto& url : layout.pictures) bytes += heldTextBytes(url);
    return bytes;
}

// A piece as the page keeps it, made from its layout (on the worker: work
// for each picture of the piece stays off the main thread).
WebPageView::Piece pieceOf(WebPieceLayout&& layout) {
    WebPageView::Piece piece;
    piece.layout = std::move(layout);
    std::unordered_set<std::string_view> placed;
    for (std::size_t i = 0; i < piece.layout.paints.size(); ++i) {
        WebPaint& paint = piece.layout.paints[i];
        if (paint.kind != WebPaint::Kind::Picture) continue;
        piece.picturePaints.push_back(i);
        // What the layout had was a stand-in of the picture's size: the page
        // binds the picture itself while it is near sight.
        paint.image = nullptr;
        placed.insert(paint.text);
    }
    for (std::size_t i = 0; i < piece.layout.pictures.size(); ++i) {
        if (!placed.count(piece.layout.pictures[i])) piece.unplacedPictures.push_back(i);
    }
    piece.bytes = layoutBytes(piece.layout) +
                  (piece.picturePaints.capacity() + piece.unplacedPictures.capacity()) * sizeof(std::size_t);
    return piece;
}

}  // namespace

// Shared by the page (main thread) and its layouts (the worker).
struct WebPageView::PictureSizes {
    std::mutex mutex;
    std::unordered_map<std::string, ui::Size> sizes;

    void set(const std::string& url, ui::Size size) {
        std::lock_guard lock(mutex);
        sizes[url] = size;
    }
    // A picture of the size of the one at url that arrived (its room in a
    // layout), or nullptr.
    std::shared_ptr<ui::Image> standIn(const std::string& url) {
        ui::Size size;
        {
            std::lock_guard lock(mutex);
            auto it = sizes.find(url);
            if (it == sizes.end()) return nullptr;
            size = it->second;
        }
        return std::make_shared<ui::Image>("", "", "", size, 1);
    }
};

void WebPageView::setPictureSource(PictureSource source, PictureCancel cancel) {
    pictureSource() = std::move(source);
    pictureCancel() = std::move(cancel);
}

// Grows on the main thread as parts come, read on the worker: each entry
// keeps its part, so a piece's text stays while an engine may read it.
struct WebPageView::PieceTexts {
    mutable std::mutex mutex;
    std::vector<std::pair<std::shared_ptr<const WebSource>, const std::string*>> pieces;

    void add(const std::shared_ptr<const WebSource>& part) {
        std::lock_guard lock(mutex);
        for (const auto& piece : part->pieces) pieces.emplace_back(part, &piece);
    }
    const std::string* at(std::size_t index) const {
        std::lock_guard lock(mutex);
        return index < pieces.size() ? pieces[index].second : nullptr;
    }
};

WebPageView::WebPageView(ui::Rect frame) : ui::ScrollView(frame) {}

WebPageView::~WebPageView() {
    cancelAsks();
    forgetJobs();
}

void WebPageView::show(std::shared_ptr<const WebSource> source, const std::string& base) {
    ++generation_;
    parts_.clear();
    pieces_.clear();
    pieceParts_.clear();
    texts_ = std::make_shared<PieceTexts>();
    if (source) texts_->add(source);
    if (source) {
        for (const auto& piece : source->pieces) {
            pieces_.push_back(&piece);
            pieceParts_.push_back(0);
        }
        parts_.push_back(std::move(source));
    }
    base_ = base;
    cancelAsks();
    laidOut_.clear();  // its pieces point into the records of the page's pictures
    pictures_.clear();
    notNow_.clear();
    arrived_.clear();
    sizes_ = std::make_shared<PictureSizes>();
    makeEngine();
    reset();
    setContentOffset({0, 0});
    updateContentSize();
    arrange();
    changed();
}

void WebPageView::append(std::shared_ptr<const WebSource> more) {
    if (!more || parts_.empty()) return;
    const bool restyled = more->styles != parts_.back()->styles;
    texts_->add(more);
    for (const auto& piece : more->pieces) {
        pieces_.push_back(&piece);
        pieceParts_.push_back(std::uint32_t(parts_.size()));
    }
    parts_.push_back(std::move(more));
    heights_.resize(pieceCount(), 0);
    measured_.resize(pieceCount(), 0);
    // Other styles: every piece is laid out again with them, keeping its
    // height and its place until it is, so that what the rider sees stays.
    if (restyled) makeEngine();
    updateTops();
    updateContentSize();
    arrange();
    changed();
}

void WebPageView::clear() { show(nullptr, {}); }

void WebPageView::forgetJobs() {
    if (owner_) WebLayoutWorker::shared().forget(owner_);
    owner_ = 0;
    jobs_.clear();
}

void WebPageView::makeEngine() {
    forgetJobs();
    ++styles_;
    if (parts_.empty()) return;
    auto sizes = sizes_;
    auto texts = texts_;
    owner_ = WebLayoutWorker::shared().add({parts_.back(), base_,
                                            [sizes](const std::string& url) { return sizes->standIn(url); },
                                            [texts](std::size_t index) { return texts->at(index); }});
}

void WebPageView::reset() {
    workSinceFrame_ = 0;
    laidOut_.clear();
    laidOutBytes_ = 0;
    unplacedIn_.clear();
    waitingRelayout_.clear();
    // What is on the worker was for another width, or another page.
    if (owner_) WebLayoutWorker::shared().drop(owner_);
    jobs_.clear();
    const std::size_t count = pieceCount();
    heights_.assign(count, 0);
    measured_.assign(count, 0);
    measuredHeight_ = measuredBytes_ = 0;
    laidWidth_ = frame().width();
    updateTops();
}

std::size_t WebPageView::pieceCount() const { return pieces_.size(); }

double WebPageView::estimatedHeight(std::size_t index) const {
    const double bytes = double(pieces_[index]->size());
    if (measuredBytes_ > 0) return bytes * measuredHeight_ / measuredBytes_;
    const double perLine = std::max(1.0, laidWidth_ / kCharacterPoints) * kCharacterBytes;
    return bytes / perLine * kLinePoints;
}

void WebPageView::updateTops() {
    const std::size_t count = heights_.size();
    tops_.resize(count + 1);
    tops_[0] = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!measured_[i]) heights_[i] = estimatedHeight(i);
        tops_[i + 1] = tops_[i] + heights_[i];
    }
    for (auto& piece : laidOut_) piece.top = tops_[piece.index];
}

void WebPageView::noteHeight(std::size_t index, double height) {
    if (measured_[index]) {
        measuredHeight_ += height - heights_[index];
    } else {
        measuredHeight_ += height;
        measuredBytes_ += double(pieces_[index]->size());
        measured_[index] = 1;
    }
    heights_[index] = height;
}

void WebPageView::updateContentSize() {
    setContentSize({frame().width(), tops_.empty() ? 0 : tops_.back()});
    keepOffsetWithinEnd();
}

std::size_t WebPageView::pieceAt(double y) const {
    const std::size_t count = heights_.size();
    if (count == 0) return 0;
    // The first piece whose bottom lies below y.
    const auto it = std::upper_bound(tops_.begin() + 1, tops_.end(), y);
    return std::min(count - 1, std::size_t(it - tops_.begin()) - 1);
}

std::size_t WebPageView::laidOutPosition(std::size_t index) const {
    const auto it = std::lower_bound(laidOut_.begin(), laidOut_.end(), index,
                                     [](const Piece& p, std::size_t i) { return p.index < i; });
    return std::size_t(it - laidOut_.begin());
}

const WebPageView::Piece* WebPageView::laidOutPiece(std::size_t index) const {
    const std::size_t at = laidOutPosition(index);
    return at < laidOut_.size() && laidOut_[at].index == index ? &laidOut_[at] : nullptr;
}

bool WebPageView::onWorker(std::size_t index) const {
    return std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& job) { return job.index == index; });
}

std::optional<std::size_t> WebPageView::nextToLayOut(double top, double bottom) const {
    const std::size_t count = heights_.size();
    if (count == 0) return std::nullopt;
    const double view = frame().height();
    // Not laid out, or laid out with styles the page has no more.
    const auto missing = [this](std::size_t i) {
        const Piece* p = laidOutPiece(i);
        return (!p || p->styles != styles_) && !onWorker(i);
    };
    // In sight, then ahead below, from the top down; then above, upwards.
    for (std::size_t i = pieceAt(top); i < count && tops_[i] <= bottom + view * kViewsAhead; ++i) {
        if (missing(i)) return i;
    }
    for (std::size_t i = pieceAt(top) + 1; i-- > 0 && tops_[i + 1] >= top - view * kViewsBehind;) {
        if (missing(i)) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> WebPageView::nextToLayOutAgain(double top, double bottom) {
    // Those let go since, or on the worker already, are done with.
    std::erase_if(waitingRelayout_, [this](std::size_t i) { return !laidOutPiece(i) || onWorker(i); });
    if (waitingRelayout_.empty()) return std::nullopt;
    auto it = std::find_if(waitingRelayout_.begin(), waitingRelayout_.end(),
                           [&](std::size_t i) { return tops_[i] <= bottom && tops_[i + 1] >= top; });
    if (it == waitingRelayout_.end()) it = waitingRelayout_.begin();
    const std::size_t index = *it;
    waitingRelayout_.erase(it);
    return index;
}

std::size_t WebPageView::anchorFor(double top, double bottom, std::size_t changing) const {
    const std::size_t at = pieceAt(top);
    if (at != changing || measured_[changing]) return at;
    // A piece not laid out yet at the top of sight: the first one laid out
    // below it in sight stays, if any.
    for (std::size_t i = at + 1; i < heights_.size() && tops_[i] < bottom; ++i) {
        if (measured_[i]) return i;
    }
    return at;
}

void WebPageView::submit(std::size_t index) {
    const std::uint64_t id = nextJob_++;
    jobs_.push_back({index, id, picturesSized_});
    std::weak_ptr<WebPageView> weak = std::static_pointer_cast<WebPageView>(weak_from_this().lock());
    WebLayoutWorker::shared().submit(
        owner_, parts_[pieceParts_[index]], pieces_[index], laidWidth_,
        [weak, id, index, styles = styles_](WebPieceLayout&& layout) {
            auto piece = std::make_shared<Piece>(pieceOf(std::move(layout)));
            piece->index = index;
            piece->styles = styles;
            foundation::dispatchMain([weak, id, piece] {
                if (auto page = weak.lock()) page->laidOutOnWorker(id, std::move(*piece));
            });
        });
}

void WebPageView::laidOutOnWorker(std::uint64_t job, Piece piece) {
    const auto it = std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.id == job; });
    if (it == jobs_.end()) return;  // for a page, or a width, shown no more
    const std::uint64_t sized = it->sized;
    jobs_.erase(it);
    workSinceFrame_ += std::max(piece.layout.work, piece.layout.height >= 1 ? 0.0 : kEmptyPieceWork);
    // A picture sized while the piece was on the worker takes its room in a new layout.
    for (const std::size_t i : piece.unplacedPictures) {
        auto found = pictures_.find(piece.layout.pictures[i]);
        if (found != pictures_.end() && found->second.sizedAt > sized) {
            if (std::find(waitingRelayout_.begin(), waitingRelayout_.end(), piece.index) == waitingRelayout_.end()) {
                waitingRelayout_.push_back(piece.index);
            }
            break;
        }
    }
    const double view = frame().height();
    updateContentSize();
    const double top = sightTop();
    const std::size_t anchor = anchorFor(top, top + view, piece.index);
    const double anchorTop = tops_[anchor];
    install(std::move(piece));
    setContentSize({frame().width(), tops_.back()});
    // What the rider sees stays where it is when pieces above it turn out
    // taller or shorter than estimated.
    if (const double shift = tops_[anchor] - anchorTop; shift != 0) {
        shiftContentOffset(std::max(minimumOffset().y - contentOffset().y, shift));
    }
    arrange();
    // Bound where they are drawn by now; let go where they are not.
    if (jobs_.empty() && waitingRelayout_.empty()) arrived_.clear();
    changed();
}

void WebPageView::noteUnplaced(const Piece& piece, bool add) {
    for (const std::size_t i : piece.unplacedPictures) {
        const std::string& url = piece.layout.pictures[i];
        if (add) {
            unplacedIn_[url].push_back(piece.index);
            continue;
        }
        auto it = unplacedIn_.find(url);
        if (it == unplacedIn_.end()) continue;
        std::erase(it->second, piece.index);
        if (it->second.empty()) unplacedIn_.erase(it);
    }
}

void WebPageView::install(Piece piece) {
    const std::size_t index = piece.index;
    piece.pictureRecords.reserve(piece.picturePaints.size());
    for (const std::size_t i : piece.picturePaints) piece.pictureRecords.push_back(&pictures_[piece.layout.paints[i].text]);
    piece.bytes += piece.pictureRecords.capacity() * sizeof(Picture*);
    noteHeight(index, piece.layout.height);
    const std::size_t at = laidOutPosition(index);
    const bool again = at < laidOut_.size() && laidOut_[at].index == index;
    if (again) noteUnplaced(laidOut_[at], false);
    noteUnplaced(piece, true);
    if (again) {
        laidOutBytes_ -= laidOut_[at].bytes;
        laidOut_[at] = std::move(piece);
    } else {
        laidOut_.insert(laidOut_.begin() + std::ptrdiff_t(at), std::move(piece));
    }
    laidOutBytes_ += laidOut_[at].bytes;
    updateTops();
}

void WebPageView::release(std::size_t at) {
    noteUnplaced(laidOut_[at], false);
    laidOutBytes_ -= laidOut_[at].bytes;
    laidOut_.erase(laidOut_.begin() + std::ptrdiff_t(at));
}

void WebPageView::arrange() {
    if (!owner_ || heights_.empty()) return;
    if (!(frame().width() > 0) || !(frame().height() > 0)) return;
    const double view = frame().height();
    // Content that turned out shorter brings the offset back within its end first.
    updateContentSize();
    const double top = sightTop(), bottom = top + view;
    releaseFar(top, bottom, laidOutBytes_ > kLaidOutBudget);
    while (jobs_.size() < kPiecesOnWorker) {
        // What is wanted near sight fills the budget: the rest waits for the rider to move.
        if (laidOutBytes_ >= kLaidOutBudget) break;
        if (workSinceFrame_ >= kFrameWork) {
            arrangeNextFrame();
            break;
        }
        auto next = nextToLayOut(top, bottom);
        if (!next) next = nextToLayOutAgain(top, bottom);
        if (!next) break;
        submit(*next);
    }
    bindPictures();
}

void WebPageView::arrangeNextFrame() {
    if (framePosted_) return;
    framePosted_ = true;
    std::weak_ptr<WebPageView> weak = std::static_pointer_cast<WebPageView>(weak_from_this().lock());
    foundation::dispatchMainAfter(kFrameSeconds, [weak] {
        auto page = weak.lock();
        if (!page) return;
        page->framePosted_ = false;
        page->workSinceFrame_ = 0;
        page->arrange();
    });
}

void WebPageView::releaseFar(double top, double bottom, bool overBudget) {
    const double view = frame().height();
    const double keepTop = top - view * kViewsKeptAbove, keepBottom = bottom + view * kViewsKeptBelow;
    for (std::size_t i = laidOut_.size(); i-- > 0;) {
        const Piece& p = laidOut_[i];
        if (p.top > keepBottom || p.top + p.layout.height < keepTop) release(i);
    }
    if (!overBudget) return;
    // Over the budget: what is not wanted near sight goes, farthest first.
    const double wantTop = top - view * kViewsBehind, wantBottom = bottom + view * kViewsAhead;
    while (laidOutBytes_ > kLaidOutBudget) {
        std::optional<std::size_t> farthest;
        double distance = 0;
        for (std::size_t i = 0; i < laidOut_.size(); ++i) {
            const Piece& p = laidOut_[i];
            const double d = std::max(p.top - wantBottom, wantTop - (p.top + p.layout.height));
            if (d > 0 && (!farthest || d > distance)) {
                farthest = i;
                distance = d;
            }
        }
        if (!farthest) break;
        release(*farthest);
    }
}

double WebPageView::sightTop() const {
    // Pulled beyond an end, the rider sees that end of the page.
    return std::clamp(contentOffset().y, minimumOffset().y, maximumOffset().y);
}
void WebPageView::ask(const std::string& url) {
    Picture& picture = pictures_[url];
    picture.state = Picture::State::Asking;
    const auto& source = pictureSource();
    if (!source) return;
    asking_.insert(url);
    std::weak_ptr<WebPageView> weak = std::static_pointer_cast<WebPageView>(weak_from_this().lock());
    const std::uint64_t generation = generation_;
    source(url, [weak, generation, url](std::shared_ptr<ui::Image> image, bool later) {
        auto page = weak.lock();
        if (page && page->generation_ == generation) page->pictureArrived(url, std::move(image), later);
    });
}

void WebPageView::cancelAsks() {
    const auto& cancel = pictureCancel();
    for (const auto& url : asking_) {
        if (cancel) cancel(url);
        if (auto it = pictures_.find(url); it != pictures_.end()) it->second.state = Picture::State::Dropped;
    }
    asking_.clear();
}

void WebPageView::bindPictures() {
    if (binding_) {
        bindAgain_ = true;
        return;
    }
    binding_ = true;
    do {
        bindAgain_ = false;
        bindPicturesOnce();
    } while (bindAgain_);
    binding_ = false;
    // Those that came meanwhile are bound where they are drawn, or let go.
    justArrived_.clear();
}


void WebPageView::bindPicturesOnce() {
    const double view = frame().height();
    const double sight = sightTop();
    const double holdTop = sight - view * kPictureViews, holdBottom = sight + view * (1 + kPictureViews);
    const double askTop = sight - view * kAskViews, askBottom = sight + view * (1 + kAskViews);
    // To ask for: those in sight first, then those near it (no more of
    // either than may be asked for at a time).
    std::vector<std::string> inSight, nearSight;
    const auto note = [](std::vector<std::string>& list, const std::string& url) {
        if (list.size() < kMostAsked) list.push_back(url);
    };
    std::unordered_set<std::string> stillWanted, notNowNear;
    bool bound = false;
    for (auto& piece : laidOut_) {
        // A piece far from sight is passed over, its pictures let go once.
        if (piece.top > askBottom || piece.top + piece.layout.height < askTop) {
            if (piece.holding) {
                for (const std::size_t i : piece.picturePaints) piece.layout.paints[i].image = nullptr;
                piece.holding = false;
            }
            continue;
        }
        bool holding = false;
        for (std::size_t k = 0; k < piece.picturePaints.size(); ++k) {
            WebPaint& paint = piece.layout.paints[piece.picturePaints[k]];
            const double y = piece.top + paint.frame.y(), end = y + paint.frame.height();
            const bool hold = y <= holdBottom && end >= holdTop;
            if (!hold) paint.image = nullptr;
            if (paint.image) holding = true;
            if (y > askBottom || end < askTop) continue;
            if (paint.image) continue;
            Picture& picture = *piece.pictureRecords[k];
            const auto state = picture.state;
            if (state == Picture::State::Asking) {
                stillWanted.insert(paint.text);
                continue;
            }
            if (state == Picture::State::Failed) continue;
            if (state == Picture::State::NotNow) {
                notNowNear.insert(paint.text);
                continue;
            }
            if (state == Picture::State::Here) {
                auto image = picture.image.lock();
                if (image && hold) {
                    paint.image = std::move(image);
                    holding = bound = true;
                }
                // Let go by the source since: asked for again once it is to be held.
                if (image || !hold) continue;
            }
            note(y <= sight + view && end >= sight ? inSight : nearSight, paint.text);
        }
        piece.holding = holding;
        // A picture whose place is not known yet (nor its size) is taken to
        // stand by its order among the piece's pictures, spread over its height.
        const double share = piece.layout.height / double(std::max<std::size_t>(1, piece.layout.pictures.size()));
        for (const std::size_t i : piece.unplacedPictures) {
            const double y = piece.top + share * double(i);
            if (y > askBottom || y < askTop) continue;
            const std::string& url = piece.layout.pictures[i];
            auto it = pictures_.find(url);
            const auto state = it == pictures_.end() ? Picture::State::Dropped : it->second.state;
            if (state == Picture::State::Asking) stillWanted.insert(url);
            if (state == Picture::State::NotNow) notNowNear.insert(url);
            if (state == Picture::State::Dropped) note(y <= sight + view && y >= sight ? inSight : nearSight, url);
        }
    }
    if (bound) changed();
    // Pictures answered "not now" that went away are asked for when they come back.
    for (auto it = notNow_.begin(); it != notNow_.end();) {
        if (notNowNear.count(*it)) {
            ++it;
            continue;
        }
        if (auto p = pictures_.find(*it); p != pictures_.end() && p->second.state == Picture::State::NotNow) {
            p->second.state = Picture::State::Dropped;
        }
        it = notNow_.erase(it);
    }
    // Asks whose pictures went away are cancelled.
    const auto& cancel = pictureCancel();
    for (auto it = asking_.begin(); it != asking_.end();) {
        if (stillWanted.count(*it)) {
            ++it;
            continue;
        }
        if (cancel) cancel(*it);
        pictures_[*it].state = Picture::State::Dropped;
        it = asking_.erase(it);
    }
    for (const auto* list : {&inSight, &nearSight}) {
        for (const auto& url : *list) {
            if (asking_.size() >= kMostAsked) return;
            // Asked for, or come, since it was listed (a source may answer at once).
            auto it = pictures_.find(url);
            if (it != pictures_.end() && (it->second.state == Picture::State::Asking ||
                                          it->second.state == Picture::State::Failed ||
                                          !it->second.image.expired())) {
                continue;
            }
            ask(url);
        }
    }
}

void WebPageView::pictureArrived(const std::string& url, std::shared_ptr<ui::Image> image, bool later) {
    asking_.erase(url);
    auto it = pictures_.find(url);
    if (it == pictures_.end()) return;
    Picture& picture = it->second;
    // A picture that cannot be had takes no room: nothing changes.
    if (!image || !(image->size().width > 0) || !(image->size().height > 0)) {
        picture.state = !image && later ? Picture::State::NotNow : Picture::State::Failed;
        if (picture.state == Picture::State::NotNow) notNow_.insert(url);
        bindSoon();  // the next ones near sight, if any wait
        return;
    }
    const ui::Size known = picture.size;
    picture.size = image->size();
    picture.image = image;
    picture.state = Picture::State::Here;
    // Held until it is bound (a source that answers at once answers within a binding).
    justArrived_.push_back(image);
    if (known != picture.size) {
        sizes_->set(url, picture.size);
        picture.sizedAt = ++picturesSized_;
    }
    // Where it has its room already (the page gave its size, or it came
    // before), it only shows; where its room waited for its size, its
    // pieces are laid out again.
    const auto unplaced = unplacedIn_.find(url);
    if (known == picture.size || unplaced == unplacedIn_.end()) {
        bindSoon();
        return;
    }
    for (const std::size_t index : unplaced->second) {
        if (std::find(waitingRelayout_.begin(), waitingRelayout_.end(), index) == waitingRelayout_.end()) {
            waitingRelayout_.push_back(index);
        }
    }
    // Held until its pieces are laid out again, whatever the source keeps;
    // of many arriving together, a few only: the others take their room by
    // their size and are asked for again if they are near sight then.
    if (arrived_.size() < kPicturesArriving) arrived_[url] = std::move(image);
    bindSoon();
    if (relayoutPosted_) return;
    // Pictures that arrive together lay their pieces out once.
    relayoutPosted_ = true;
    std::weak_ptr<WebPageView> weak = std::static_pointer_cast<WebPageView>(weak_from_this().lock());
    foundation::dispatchMain([weak] {
        auto page = weak.lock();
        if (!page) return;
        page->relayoutPosted_ = false;
        page->arrange();  // what waits is of the page shown now: a new page starts with nothing waiting
    });
}

void WebPageView::bindSoon() {
    // Within a binding (a source that answers at once): once more at its end.
    if (binding_) {
        bindAgain_ = true;
        return;
    }
    // Pictures that arrive together are bound in one pass, as they are many.
    if (bindPosted_) return;
    bindPosted_ = true;
    std::weak_ptr<WebPageView> weak = std::static_pointer_cast<WebPageView>(weak_from_this().lock());
    foundation::dispatchMain([weak] {
        auto page = weak.lock();
        if (!page) return;
        page->bindPosted_ = false;
        page->bindPictures();
    });
}

void WebPageView::didScroll() {
    arrange();
    ui::ScrollView::didScroll();
}

void WebPageView::frameSizeChanged(ui::Size oldSize) {
    ui::ScrollView::frameSizeChanged(oldSize);
    if (parts_.empty()) return;
    if (frame().width() != laidWidth_) {
        // Another width: the page is laid out anew, from its top.
        reset();
        setContentOffset({0, 0});
    }
    updateContentSize();
    arrange();
}


std::vector<WebPageView::Line> WebPageView::lines(ui::Rect area) const {
    std::vector<Line> out;
    for (const auto& piece : laidOut_) {
        if (piece.top > area.maxY() || piece.top + piece.layout.height < area.y()) continue;
        double baseline = -1;
        for (const auto& paint : piece.layout.paints) {
            if (paint.kind != WebPaint::Kind::Text) continue;
            const ui::Rect frame{paint.frame.x(), paint.frame.y() + piece.top, paint.frame.width(), paint.frame.height()};
            if (!frame.intersects(area)) continue;
            if (!out.empty() && paint.baseline == baseline && frame.x() >= out.back().frame.maxX() - 0.5) {
                Line& line = out.back();
                line.text += paint.text;
                const double top = std::min(line.frame.y(), frame.y());
                const double bottom = std::max(line.frame.maxY(), frame.maxY());
                line.frame = {line.frame.x(), top, frame.maxX() - line.frame.x(), bottom - top};
            } else {
                out.push_back({paint.text, frame});
            }
            baseline = paint.baseline;
        }
    }
    return out;
}

std::vector<WebLink> WebPageView::links(ui::Rect area) const {
    std::vector<WebLink> out;
    for (const auto& piece : laidOut_) {
        if (piece.top > area.maxY() || piece.top + piece.layout.height < area.y()) continue;
        for (const auto& link : piece.layout.links) {
            const ui::Rect frame{link.frame.x(), link.frame.y() + piece.top, link.frame.width(), link.frame.height()};
            if (frame.intersects(area)) out.push_back({link.url, frame});
        }
    }
    return out;
}

std::vector<WebPaint> WebPageView::pictures(ui::Rect area) const {
    std::vector<WebPaint> out;
    for (const auto& piece : laidOut_) {
        if (piece.top > area.maxY() || piece.top + piece.layout.height < area.y()) continue;
        for (const std::size_t i : piece.picturePaints) {
            WebPaint p = piece.layout.paints[i];
            p.frame.origin.y += piece.top;
            if (p.frame.intersects(area)) out.push_back(std::move(p));
        }
    }
    return out;
}

std::string WebPageView::linkAt(ui::Point p) const {
    for (const auto& link : links({p.x - 1, p.y - 1, 2, 2})) {
        if (link.frame.contains(p)) return link.url;
    }
    return {};
}

bool WebPageView::tapEnded(ui::Point locationInSelf) {
    // The page keeps the tap: it is something to read, not the page behind.
    const std::string url = linkAt(locationInSelf);
    if (!url.empty() && linkHandler_) {
        auto keep = shared_from_this();  // following the link may replace the page
        linkHandler_(url);
    }
    return true;
}

}  // namespace web
