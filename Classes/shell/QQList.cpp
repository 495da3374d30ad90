#include "shell/QQList.h"

std::vector<std::shared_ptr<QQList>> QQList::build(const foundation::Value::Array& records,
                                                   const std::string& titleKey, std::optional<int> openSection) {
    std::vector<std::shared_ptr<QQList>> sections;
    for (std::size_t i = 0; i < records.size(); ++i) {
        auto section = std::make_shared<QQList>();
        section->setM_nID(std::int32_t(i));
        section->setM_strName(records[i][titleKey].stringValue());
        section->setOpened(openSection && *openSection == int(i));
        foundation::Value copy = foundation::Value::dictionary();
        for (const auto& [key, value] : records[i].dictionaryItems()) copy.set(key, value);
        section->setBusInfoArray(std::move(copy));
        section->setIndexPaths({ui::IndexPath{int(i), 0}});
        sections.push_back(std::move(section));
    }
    return sections;
}
