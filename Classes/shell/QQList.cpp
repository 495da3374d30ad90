/*
 * Builds one expandable section per record in a reply. Each section gets a read-only pointer to
 * its own record, and the pointer shares ownership of the whole list. A section whose record was
 * never set shows a shared empty dictionary.
 */
#include "shell/QQList.h"

const foundation::Value& QQList::busInfoArray() const {
    // One static empty dictionary serves every section without a record, so the returned reference
    // stays valid after the call returns.
    static const foundation::Value none = foundation::Value::dictionary();
    return record_ ? *record_ : none;
}

std::vector<std::shared_ptr<QQList>> QQList::build(const std::shared_ptr<const foundation::Value::Array>& records,
                                                   const std::string& titleKey, std::optional<int> openSection) {
    std::vector<std::shared_ptr<QQList>> sections;
    // A null list gives no sections at all.
    if (!records) return sections;
    for (std::size_t i = 0; i < records->size(); ++i) {
        const foundation::Value& record = (*records)[i];
        auto section = std::make_shared<QQList>();
        section->setM_nID(std::int32_t(i));
        section->setM_strName(record[titleKey].stringValue());
        section->setOpened(openSection && *openSection == int(i));
        // The record stays in its list, which the section keeps alive.
        section->setBusInfoArray(std::shared_ptr<const foundation::Value>(records, &record));
        // The record's position i serves as the section's ID, as the section index of its single
        // row path (i, 0), and as the number compared with openSection.
        section->setIndexPaths({ui::IndexPath{int(i), 0}});
        sections.push_back(std::move(section));
    }
    return sections;
}
