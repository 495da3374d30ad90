#pragma once

// The nearby search panel: a grey veil (tag 3000) over the owning page's view
// and a panel (tag 2) at its top with the range button (tag 13), the keyword
// field (tag 12), "搜索" and seven place categories. It holds no logic:
// every control reports to the owning page.

#include "shell/BasePage.h"
#include "ui/Button.h"
#include "ui/TextField.h"

// What a page that opens the panel answers.
class NearbyPanelOwner : public ui::TextFieldDelegate {
public:
    // The range button: the page picks the radius and titles the button.
    virtual void myPlaceFanweiPressed() = 0;
    // "搜索" or a category button; the page tells them apart by the title.
    virtual void zhouBianBtnPressed(ui::Button& sender) = 0;
};

namespace PublicMethod {

// Adds the veil, then the panel, as the last subviews of the page's view;
// page must be a NearbyPanelOwner for its controls to report anywhere.
void initMyPlace(BasePage& page);
void removeMyPlace(BasePage& page);

}  // namespace PublicMethod
