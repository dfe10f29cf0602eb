#pragma once
// The append's list of what it left out: one line per registration left out whole, and per table
// (and reason) of a registration appended without some of its rows, in the order they were met.
#include "import_all.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace import_all {

class AppendList {
public:
    void add(const LeftOutRow& row);
    QStringList lines() const;
    // The box's text before the list.
    QString countText() const;
    bool empty() const { return numbers_.isEmpty(); }

private:
    struct Group {
        QString table, why;
        bool whole = false;
        qsizetype rows = 0;
    };
    struct Entry {
        QString number;
        bool whole = false;
        std::vector<Group> groups;
    };
    std::vector<Entry> entries_;
    QHash<QString, size_t> numbers_; // each number's entry
};

} // namespace import_all
