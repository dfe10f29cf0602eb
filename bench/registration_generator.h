#pragma once
// A registration database of many made-up but realistic registrations, for benchmarks and their tests.
#include <QString>
#include <cstdint>

namespace bench {

struct GeneratedCounts {
    int64_t registrations = 0;
    int64_t miningAreas = 0;
    int64_t qualityRows = 0;
    int64_t reserveRows = 0;
};

// Copies the template to outPath (replacing a file already there) and adds `count` registrations of
// kind 查明, each with its 登记, 报告 and 坐标 rows and several 质量 and 资源储量 rows, all in one
// transaction. Regions, minerals, ore types and grades come from the template's code tables.
// The same template, count and seed always give the same rows. Throws on any failure.
GeneratedCounts GenerateRegistrationDb(const QString& templatePath, const QString& outPath, int count, uint32_t seed);

} // namespace bench
