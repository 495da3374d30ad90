#pragma once

// The arrival-reminder sheet; it lies on the app window under the view tag
// 1300 while its reminder runs. Its dialog and poll come with the line pages;
// the app delegate stops its tone and removes it when the reminder alert is
// dismissed.

#include <memory>

#include "services/AudioPlayer.h"
#include "ui/View.h"

class SXView : public ui::View {
public:
    static constexpr int kTag = 1300;
    explicit SXView(ui::Rect frame = {}) : ui::View(frame) { setTag(kTag); }

    std::shared_ptr<services::AudioPlayer> audioPlayer;
};
