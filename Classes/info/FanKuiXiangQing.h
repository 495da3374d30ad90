#pragma once

// The feedback detail "意见书反馈": one FeedbackItem in full - the message,
// when it was sent, the operator's answer and when it was answered - in four
// labels one under another in a scroll view that reaches the last of them.
// Requests nothing, stores nothing.

#include <memory>

#include "foundation/Value.h"
#include "shell/BasePage.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

class FanKuiXiangQing : public BasePage, public ui::ScrollViewDelegate {
public:
    void setContentDict(const foundation::Value& record) { contentDict_ = record; }
    const foundation::Value& contentDict() const { return contentDict_; }

    void loadView() override;
    void viewDidLoad() override;

    std::shared_ptr<ui::ScrollView> scrollView;
    // Message, time sent, answer, time answered.
    std::shared_ptr<ui::Label> labels[4];

private:
    foundation::Value contentDict_;
};
