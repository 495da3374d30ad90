#pragma once

// For tests of the HTTP client itself, which take big replies on the main
// thread on purpose: the main-thread check is off while one lives.

#include "net/HttpRequest.h"

namespace testsupport {

class MainThreadCheckOff {
public:
    MainThreadCheckOff() { net::HttpRequest::setMainThreadCheck(net::HttpRequest::MainThreadCheck::Off); }
    ~MainThreadCheckOff() { net::HttpRequest::setMainThreadCheck(was_); }
    MainThreadCheckOff(const MainThreadCheckOff&) = delete;
    MainThreadCheckOff& operator=(const MainThreadCheckOff&) = delete;

private:
    net::HttpRequest::MainThreadCheck was_ = net::HttpRequest::mainThreadCheck();
};

}  // namespace testsupport
