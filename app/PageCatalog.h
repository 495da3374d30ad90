#pragma once

// The app's pages by class name, for the scripted step that opens a page no
// control leads to. A page class joins with one line in PageCatalog.cpp.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/ViewController.h"

namespace PageCatalog {

// A new page of that class, given no inputs; nullptr for a name not in the catalogue.
std::shared_ptr<ui::ViewController> make(const std::string& className);
// Every class name, in catalogue order.
std::vector<std::string> names();

}  // namespace PageCatalog
