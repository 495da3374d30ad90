/*
 * Routes the page's popup menu to sharing or feedback. Sharing hands this page to the share
 * choice, and the choice comes back through alertViewDidDismiss.
 */
#include "trip/ResultSharePage.h"

#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodHelpers.h"
#include "trip/ResultListParts.h"

void ResultSharePage::addShareMenu() {
    menu_ = PublicMethod::initPopupMenu(*this, {"分享", "意见反馈"}, {"share_btn.png", "advice_btn.png"}, true);
}

void ResultSharePage::menuDidSelectItem(ui::FanOutMenu&, int index) {
    if (index == 0) goShare();
    if (index == 1) goAdvice();
}

void ResultSharePage::goShare() { PublicMethod::showShareChoice(sharedAs<ResultSharePage>()); }

void ResultSharePage::alertViewDidDismiss(ui::AlertView& alert, int index) {
    // When shareChoiceOf gives no choice, nothing is shared. Otherwise its value picks the text
    // share or the empty-text share.
    if (auto isText = PublicMethod::shareChoiceOf(alert, index)) goShare(*isText);
}

void ResultSharePage::goShare(bool isText) { PublicMethod::share(isText ? shareText() : std::string(), isText); }

void ResultSharePage::goAdvice() { ResultList::pushFeedback(*this, ResultList::kNearbyFeedbackPrefix); }
