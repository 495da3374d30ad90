#pragma once

// What every page of the app is: a view controller that answers the buttons
// of the page chrome. goBack leaves the page (popping it off its stack);
// goIndex returns to the root of the stack; buttonPressed is the back button
// of the image bar of PublicMethod::setNavBar.

#include "ui/ViewController.h"

class BasePage : public virtual ui::ViewController {
public:
    virtual void goBack();
    virtual void goIndex();
    virtual void buttonPressed();
};
