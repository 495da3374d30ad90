#pragma once

// The model of one expandable table section, for the two pages whose
// sections open one at a time (the line detail: one per station; the station
// board: one per line at the station). The page owns the table logic; the
// model holds the section's index and title, whether it is open (its row
// count: 1 while open, 0 while closed), the index path of its one row, and
// the record it shows, shared read-only with the list it came from (which no
// one can change, whatever the page does with its reply later). The person
// list of the family is left out: nothing ever filled or read it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "ui/TableView.h"

class QQListBase {
public:
    virtual ~QQListBase() = default;

    std::int32_t m_nID() const { return id_; }
    void setM_nID(std::int32_t id) { id_ = id; }
    const std::string& m_strName() const { return name_; }
    void setM_strName(std::string name) { name_ = std::move(name); }

private:
    std::int32_t id_ = 0;
    std::string name_;
};

class QQList : public QQListBase {
public:
    bool opened() const { return opened_.load(); }
    void setOpened(bool on) { opened_.store(on); }
    const std::vector<ui::IndexPath>& indexPaths() const { return indexPaths_; }
    void setIndexPaths(std::vector<ui::IndexPath> paths) { indexPaths_ = std::move(paths); }
    // The record the section shows (an empty record until one is set).
    const foundation::Value& busInfoArray() const;
    void setBusInfoArray(std::shared_ptr<const foundation::Value> record) { record_ = std::move(record); }

    // The sections of a reply's records, in order: section i titled by the
    // record's field titleKey, showing records[i], open only when i is openSection.
    static std::vector<std::shared_ptr<QQList>> build(const std::shared_ptr<const foundation::Value::Array>& records,
                                                      const std::string& titleKey, std::optional<int> openSection);

private:
    std::atomic<bool> opened_{false};
    std::vector<ui::IndexPath> indexPaths_;
    std::shared_ptr<const foundation::Value> record_;
};
