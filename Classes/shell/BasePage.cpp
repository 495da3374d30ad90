/*
 * Implements the page chrome's buttons by popping the page's navigation stack, either one page or
 * back to its root; the pop is skipped when the page has no stack.
 */
#include "shell/BasePage.h"

#include "shell/AppDelegate.h"
#include "ui/NavigationController.h"

void BasePage::goBack() {
    if (auto nav = navigationController()) nav->popViewController(true);
}

void BasePage::goIndex() {
    if (auto nav = navigationController()) nav->popToRootViewController(true);
    if (auto app = AppDelegate::shared()) app->goHome();
}

void BasePage::buttonPressed() { goBack(); }
