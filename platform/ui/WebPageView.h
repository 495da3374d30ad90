#pragma once

// What a web view shows and scrolls: a page made ready in pieces (see
// WebSource.h), laid out piece by piece at the view's width (WebLayout.h)
// as the rider comes near them: the pieces that fill the view and two views
// more below it are laid out, the rest when the rider scrolls towards them,
// so the cost of a move is a piece or two whatever the page's length, and
// what is on screen never moves as pieces below it are laid out. No more
// than four pieces are laid out in one go: when more are needed (pieces
// that show nothing), the rest follow a millisecond later on the main run
// loop, after the window had its turn. The content ends where the laid-out
// pieces end.
//
// Pictures are asked of the picture source the app installs (the image
// loader with its cache and limits) once their piece is laid out; a picture
// that arrives lays its pieces out again with its room (what the rider sees
// stays where it is when the room opens above it). A tap on a link reports
// its address. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/ScrollView.h"
#include "ui/WebLayout.h"
#include "ui/WebSource.h"

namespace ui {

class WebPageView : public ScrollView {
public:
    // Fetches the picture at an absolute http(s) address and calls done once,
    // on the main run loop, with it or with nullptr when it cannot be had.
    using PictureSource =
        std::function<void(const std::string& url, std::function<void(std::shared_ptr<Image>)> done)>;
    static void setPictureSource(PictureSource source);

    explicit WebPageView(Rect frame = {});
    ~WebPageView() override;

    // Shows the page, from its top; base: its address, against which its
    // relative addresses resolve ("" for none).
    void show(std::shared_ptr<const WebSource> source, const std::string& base);
    void clear();

    // The address of a link the rider tapped.
    void setLinkHandler(std::function<void(const std::string& url)> handler) { linkHandler_ = std::move(handler); }

    // ---- What is laid out, in content coordinates.
    struct Piece {
        double top = 0;
        WebPieceLayout layout;
    };
    std::size_t pieceCount() const;
    const std::vector<Piece>& laidOut() const { return laidOut_; }
    // The address relative addresses resolve against.
    const std::string& base() const { return base_; }

    // The text of the page within an area, a line each (words drawn side by
    // side on one baseline), with the frame of each line.
    struct Line {
        std::string text;
        Rect frame;
    };
    std::vector<Line> lines(Rect area) const;
    std::vector<Line> lines() const { return lines({0, 0, contentSize().width, contentSize().height}); }
    std::vector<WebLink> links(Rect area) const;
    // The pictures drawn within the area (text: the address).
    std::vector<WebPaint> pictures(Rect area) const;
    // The address of the link under a point, or "".
    std::string linkAt(Point contentPoint) const;

    bool tapEnded(Point locationInSelf) override;

protected:
    void didScroll() override;
    void frameSizeChanged(Size oldSize) override;

private:
    void layOutTo(double bottom);
    void askForPictures(const WebPieceLayout& layout);
    void pictureArrived(const std::string& url, std::shared_ptr<Image> image);
    void layOutAgain();
    void updateContentSize();
    double laidOutBottom() const;

    std::shared_ptr<const WebSource> source_;
    std::string base_;
    std::unique_ptr<WebLayoutEngine> engine_;
    std::vector<Piece> laidOut_;
    double laidWidth_ = 0;
    std::function<void(const std::string&)> linkHandler_;
    // The page's pictures asked for: each here (an image), or nullptr while
    // on its way or when it cannot be had.
    std::map<std::string, std::shared_ptr<Image>> pictures_;
    std::vector<std::size_t> waitingRelayout_;
    bool relayoutPosted_ = false;
    bool continuing_ = false;
    // Bumped by every show: what was asked for an earlier page is dropped.
    std::uint64_t generation_ = 0;
    bool layingOut_ = false;
};

}  // namespace ui
