#pragma once

// What a web view shows and scrolls: a page made ready in pieces (see
// WebSource.h), laid out piece by piece at the view's width (WebLayout.h)
// as the rider comes near them: the pieces in sight, those of two views
// more below and of one view above, so the cost of a move is a piece or two
// whatever the page's length. Pieces are laid out on the layout worker
// (WebLayoutWorker.h), a couple of this page's at a time, those nearest
// sight first; the main thread only draws what is laid out and shows each
// piece as it is ready, so no frame waits for a layout, whatever the page
// (a page built to be slow, a jump far into the page).
//
// A page of megabytes would take hundreds of megabytes laid out whole, so
// pieces far out of sight (beyond three views above and four below) are let
// go again, keeping their heights, and laid out anew when the rider comes
// back. Should the pieces near sight take kLaidOutBudget bytes together (a
// great many pieces that take little room, say), those farthest from sight go
// first and no more is laid out until the rider moves; pieces in sight are
// never let go. The height of a piece never laid out is estimated from those
// that were, by their height per byte of the page, so the page is about as
// long as it will be from the start: the scroll indicator says where the
// rider is, and scrolling ends at the real end of the page once its last
// piece is laid out. A page read a part at a time grows by each part's
// pieces as they come, below what the rider sees. What the rider sees stays
// where it is when pieces above it turn out taller or shorter than
// estimated, or than before (the offset moves with them); so it does when a
// later part brings styles the page had not: the pieces are laid out again
// with them, each keeping its height and its place until its new layout is
// there.
//
// Pictures are asked of the picture source the app installs (the image
// loader with its cache and limits) once their piece is laid out and they
// come within two views of sight, those in sight first, a few dozen at a
// time; an ask whose picture goes farther away before it arrives is
// cancelled (asked again when it comes back), and so are all a page's asks
// when it is cleared or goes. A picture whose width and height the page
// gives (by attributes or by style) has its room from the start, so it only
// shows when it arrives; one whose room waits for its size lays its pieces
// out again, those of the pictures that arrived together once. The page holds a picture
// only while it is drawn within a view of sight, and remembers the size of
// every picture it had, so that a piece laid out again takes the same room
// (empty while the picture is on its way); a picture the source let go in
// between is asked for again when it comes near sight. A tap on a link
// reports its address. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ui/ScrollView.h"
#include "web/WebLayout.h"
#include "web/WebSource.h"

namespace web {

class WebPageView : public ui::ScrollView {
    struct Picture;

public:
    // The answer to an ask: the picture, or nullptr with `later` true when it
    // cannot be had now (the source had too many waiting; the page asks again
    // once the rider comes back to it) and false when it cannot be had at all.
    using PictureDone = std::function<void(std::shared_ptr<ui::Image> image, bool later)>;
    // Fetches the picture at an absolute http(s) address and calls done once,
    // on the main run loop.
    using PictureSource = std::function<void(const std::string& url, PictureDone done)>;
    // One ask of the picture at url is no longer wanted: its done need not run.
    using PictureCancel = std::function<void(const std::string& url)>;
    static void setPictureSource(PictureSource source, PictureCancel cancel = {});

    explicit WebPageView(ui::Rect frame = {});
    ~WebPageView() override;

    // Shows the page, from its top; base: its address, against which its
    // relative addresses resolve ("" for none).
    void show(std::shared_ptr<const WebSource> source, const std::string& base);
    // Pieces that follow those shown (a page prepared a part at a time): the
    // page grows by them where the rider is. Styles that differ from those
    // shown lay the page out anew with them.
    void append(std::shared_ptr<const WebSource> more);
    void clear();

    // The address of a link the rider tapped.
    void setLinkHandler(std::function<void(const std::string& url)> handler) { linkHandler_ = std::move(handler); }

    // ---- What is laid out, in content coordinates.
    struct Piece {
        std::size_t index = 0;  // of the page's pieces
        double top = 0;
        WebPieceLayout layout;
        std::size_t bytes = 0;  // about what the layout takes in memory
        // The paints that are pictures (whose image is nullptr while they
        // are not held, or on their way).
        std::vector<std::size_t> picturePaints;
        // The pictures of layout.pictures without a paint: their size, and
        // so their place, is not known yet.
        std::vector<std::size_t> unplacedPictures;
        // The page's record of each picture paint's picture (looked up once,
        // as the piece is shown).
        std::vector<Picture*> pictureRecords;
        // Whether a picture paint holds its image now.
        bool holding = false;
        // Laid out with the page's styles as they were then (a later part
        // may bring more: it is laid out again, and shown as it was meanwhile).
        std::uint64_t styles = 0;
    };
    std::size_t pieceCount() const;
    // The pieces laid out now, in the page's order (not all of them: those
    // near sight).
    const std::vector<Piece>& laidOut() const { return laidOut_; }
    // The most bytes the pieces laid out at once take together.
    static constexpr std::size_t kLaidOutBudget = 32 * 1024 * 1024;

    // The text of the page within an area, a line each (words drawn side by
    // side on one baseline), with the frame of each line.
    struct Line {
        std::string text;
        ui::Rect frame;
    };
    std::vector<Line> lines(ui::Rect area) const;
    std::vector<Line> lines() const { return lines({0, 0, contentSize().width, contentSize().height}); }
    std::vector<WebLink> links(ui::Rect area) const;
    // The pictures within the area (text: the address; image: nullptr while
    // it is on its way).
    std::vector<WebPaint> pictures(ui::Rect area) const;
    // The address of the link under a point, or "".
    std::string linkAt(ui::Point contentPoint) const;

    bool tapEnded(ui::Point locationInSelf) override;

protected:
    void didScroll() override;
    void frameSizeChanged(ui::Size oldSize) override;

private:
    struct Picture {
        ui::Size size;  // known once it arrived
        std::uint64_t sizedAt = 0;  // the count of pictures sized when it was
        std::weak_ptr<ui::Image> image;
        // Dropped: its ask was cancelled, or it was never asked (not near sight
        // yet). NotNow: answered "not now", asked again once it left the area
        // asked for and came back.
        enum class State { Dropped, Asking, Here, Failed, NotNow } state = State::Dropped;
    };
    // The sizes of the page's pictures that arrived, for the layouts on the worker.
    struct PictureSizes;
    // The page's pieces, for the layouts on the worker (a table cut across
    // pieces takes its columns from the piece it starts in).
    struct PieceTexts;

    // Hands the pieces wanted near sight to the layout worker, a few at a
    // time, and lets go what is far.
    void arrange();
    // arrange() again a frame from now, for pieces held back this frame.
    void arrangeNextFrame();
    // The piece to lay out next, nearest to sight first; none when all that
    // is near is laid out or on the worker.
    std::optional<std::size_t> nextToLayOut(double top, double bottom) const;
    // A piece laid out again for a picture that arrived, those in sight first.
    std::optional<std::size_t> nextToLayOutAgain(double top, double bottom);
    bool onWorker(std::size_t index) const;
    // The piece whose place on screen stays when piece `changing` changes height.
    std::size_t anchorFor(double top, double bottom, std::size_t changing) const;
    // The top of what the rider sees, within the page.
    double sightTop() const;
    // The first piece that reaches below y (the last one when none does).
    std::size_t pieceAt(double y) const;
    void submit(std::size_t index);
    void laidOutOnWorker(std::uint64_t job, Piece piece);
    void install(Piece piece);
    void releaseFar(double top, double bottom, bool overBudget);
    void release(std::size_t at);
    void noteUnplaced(const Piece& piece, bool add);
    // Heights of pieces not measured estimated anew, and every piece's top.
    void updateTops();
    double estimatedHeight(std::size_t index) const;
    void noteHeight(std::size_t index, double height);
    // Where piece `index` stands, or would stand, among those laid out.
    std::size_t laidOutPosition(std::size_t index) const;
    const Piece* laidOutPiece(std::size_t index) const;
    void ask(const std::string& url);
    // Every ask not yet answered cancelled.
    void cancelAsks();
    // Pictures within a view of sight held, those within two asked for; the
    // others let go, their asks cancelled. A source that answers at once
    // makes it go round again rather than deeper.
    void bindPictures();
    void bindPicturesOnce();
    // bindPictures after the pictures arriving now (at the end of the binding under way, if any).
    void bindSoon();
    void pictureArrived(const std::string& url, std::shared_ptr<ui::Image> image, bool later);
    void updateContentSize();
    void reset();
    void makeEngine();
    // The page's layouts on the worker dropped.
    void forgetJobs();

    // The page's parts, and its pieces in order (in the parts), with the part of each.
    std::vector<std::shared_ptr<const WebSource>> parts_;
    std::vector<const std::string*> pieces_;
    std::vector<std::uint32_t> pieceParts_;
    std::string base_;
    // The page's engine on the layout worker (0: none), and the styles it lays out with.
    std::uint64_t owner_ = 0;
    std::uint64_t styles_ = 0;
    std::shared_ptr<PictureSizes> sizes_;
    std::shared_ptr<PieceTexts> texts_;
    // The pieces on the worker now, each with its job; a result of a job
    // not listed (the page was laid out anew since) is dropped.
    struct Job {
        std::size_t index;
        std::uint64_t id;
        std::uint64_t sized;  // pictures sized when it was handed over
    };
    std::vector<Job> jobs_;
    std::uint64_t picturesSized_ = 0;
    std::uint64_t nextJob_ = 1;
    std::vector<Piece> laidOut_;
    std::size_t laidOutBytes_ = 0;
    // Of every piece of the page: its height (laid out, or estimated), whether
    // it was laid out at this width, and its top (one more: the page's end).
    std::vector<double> heights_;
    std::vector<char> measured_;
    std::vector<double> tops_;
    // The pieces measured so far, for the estimate of the others.
    double measuredHeight_ = 0;
    double measuredBytes_ = 0;
    double laidWidth_ = 0;
    std::function<void(const std::string&)> linkHandler_;
    // The page's pictures laid out or asked for, by address (the records stay
    // where they are until the page is shown anew: pieces point at them).
    std::unordered_map<std::string, Picture> pictures_;
    // The addresses asked for and not yet answered.
    std::unordered_set<std::string> asking_;
    // The addresses answered "not now" (State::NotNow).
    std::unordered_set<std::string> notNow_;
    // The laid-out pieces in which each picture took no room yet.
    std::unordered_map<std::string, std::vector<std::size_t>> unplacedIn_;
    bool binding_ = false;
    bool bindAgain_ = false;
    bool bindPosted_ = false;
    // Pictures that arrived for pieces to be laid out again, held until they are.
    std::unordered_map<std::string, std::shared_ptr<ui::Image>> arrived_;
    // Pictures that arrived while the page bound its pictures, held until it did.
    std::vector<std::shared_ptr<ui::Image>> justArrived_;
    std::vector<std::size_t> waitingRelayout_;
    bool relayoutPosted_ = false;
    // The work of the pieces laid out since the last frame (see
    // kFrameWork), and whether the next frame's turn is posted.
    double workSinceFrame_ = 0;
    bool framePosted_ = false;
    // Bumped by every show: what was asked for an earlier page is dropped.
    std::uint64_t generation_ = 0;
};

}  // namespace web
