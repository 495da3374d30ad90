/*
 * Builds the news-list row once in the constructor and refills it for each item. setTitle puts in
 * the title and the date part of the time, then asks the stored read flag of the item. showRead
 * hides or shows the unread mark and moves the date to x 10 for a read item, or to kUnreadDateX
 * for an unread one. Because cells are reused, showRead sets both the mark and the date frame
 * every time, so a row left read by one item shows correctly for the next.
 */
#include "info/ZiXunCell.h"

#include "info/NewsItem.h"
#include "shell/PublicMethodStore.h"

ZiXunCell::ZiXunCell() : ui::TableViewCell(ui::CellStyle::Default, kReuseIdentifier) {
    setFrame({0, 0, 320, kHeight});
    auto content = contentView();

    newImage = std::make_shared<ui::ImageView>(ui::Rect{10, 10, 27, 13});
    newImage->setTag(1);
    newImage->setImageNamed("new.png");
    content->addSubview(newImage);

    dateLabel = std::make_shared<ui::Label>(ui::Rect{kUnreadDateX, 5, 200, 20});
    dateLabel->setTag(2);
    dateLabel->setFont(ui::Font::system(14));
    dateLabel->setTextAlignment(ui::TextAlignment::Left);
    dateLabel->setBackgroundColor(ui::Color::clear());
    dateLabel->setTextColor(ui::Color::rgb255(255, 120, 3));
    content->addSubview(dateLabel);

    titleLabel = std::make_shared<ui::Label>(ui::Rect{10, 20, 300, 20});
    titleLabel->setTag(3);
    titleLabel->setFont(ui::Font::system(12));
    titleLabel->setTextAlignment(ui::TextAlignment::Left);
    titleLabel->setBackgroundColor(ui::Color::clear());
    titleLabel->setTextColor(ui::Color::gray());
    content->addSubview(titleLabel);

    lineImage = std::make_shared<ui::ImageView>(ui::Rect{0, 39, 320, 1});
    lineImage->setImageNamed("list_line1.png");
    content->addSubview(lineImage);
    arrowImage = std::make_shared<ui::ImageView>(ui::Rect{280, 10, 14, 15});
    arrowImage->setImageNamed("arrow.png");
    content->addSubview(arrowImage);
}

void ZiXunCell::setTitle(const std::string& title, const std::string&, const std::string& time,
                         const foundation::Value& item) {
    titleLabel->setText(title);
    // The row shows the date part of the time.
    foundation::Value dated = foundation::Value::dictionary({{"RealeaseTime", time}});
    dateLabel->setText(NewsItem::date(dated));
    showRead(PublicMethod::getNewsRead(NewsItem::identity(item)));
}

void ZiXunCell::showRead(bool read) {
    newImage->setHidden(read);
    dateLabel->setFrame({read ? 10.0 : kUnreadDateX, 5, 200, 20});
}
