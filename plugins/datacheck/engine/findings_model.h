#pragma once
// The findings of a check, kept compact for a view: a finding's 登记号 and 矿区编号 as two texts of
// one compact list, its table, column and message (one set per query) stored once and named by
// index. A table model gives the view the rows it draws; rows found meanwhile are told to it in batches.
#include "compact_texts.h"
#include "datacheck_engine.h"

#include <QAbstractTableModel>
#include <array>
#include <vector>

namespace datacheck {

class FindingList {
public:
    void add(const Finding& f);
    int size() const { return static_cast<int>(kindOf_.size()); }
    // Column 0 登记号, 1 矿区编号, 2 table, 3 column, 4 message.
    QString field(int row, int column) const;
    Finding at(int row) const;
    void clear();

private:
    platform::CompactTexts pieces_; // two a finding: 登记号, 矿区编号
    std::vector<quint16> kindOf_; // index into kinds_
    std::vector<std::array<QString, 3>> kinds_;
};

class FindingsModel : public QAbstractTableModel {
public:
    explicit FindingsModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void add(const Finding& f) { findings_.add(f); }
    // Tells the views about the findings added since the last time.
    void flush();
    const FindingList& findings() const { return findings_; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : shown_; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 5; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    FindingList findings_;
    int shown_ = 0;
};

} // namespace datacheck
