/*
 * Gives the page the grey background and the detail bar with its title.
 */
#include "shell/PlaceholderPage.h"

#include "shell/PublicMethodChrome.h"

void PlaceholderPage::viewDidLoad() {
    PublicMethod::setBgImage(*view());
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, pageTitle());
}
