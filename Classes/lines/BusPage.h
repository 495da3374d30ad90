#pragma once

// The bus query page (line, station and vehicle modes); its own page comes with the line query pages.

#include <string>

#include "shell/PlaceholderPage.h"

class BusPage : public PlaceholderPage {
public:
    void setXianLuOrZhanDian(int value) { xianLuOrZhanDian_ = value; }
    int xianLuOrZhanDian() const { return xianLuOrZhanDian_; }
    std::string pageTitle() const override {
        static const char* titles[] = {"线路查询", "站点查询", "车辆查询"};
        return xianLuOrZhanDian_ >= 0 && xianLuOrZhanDian_ <= 2 ? titles[xianLuOrZhanDian_] : titles[0];
    }

private:
    int xianLuOrZhanDian_{};
};
