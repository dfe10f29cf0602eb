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

// Variants of the generated data, each off by default so the default output stays as it was. Each is
// written by a pass of its own after the registrations, so the registrations themselves do not change.
struct GeneratorOptions {
    // About one 资源储量 row in 12 gets a Null or 0 ore type or grade, and about one 质量 row in 15
    // (not an average row) a blank or "0" ore type or grade: the clean-up of empty codes has work.
    bool emptyOreCodes = false;
    // About one registration in 5 also has an 占用, 停办 or 压覆 registration (kinds 2 to 4, with 登记
    // and 报告 rows), in its own county.
    bool otherKinds = false;
};

// Copies the template to outPath (replacing a file already there) and adds `count` registrations of
// kind 查明, each with its 登记, 报告 and 坐标 rows and several 质量 and 资源储量 rows, all in one
// transaction. Regions, minerals, ore types and grades come from the template's code tables.
// The same template, count and seed always give the same rows. Throws on any failure.
GeneratedCounts GenerateRegistrationDb(const QString& templatePath, const QString& outPath, int count, uint32_t seed,
                                       const GeneratorOptions& options = {});

} // namespace bench
