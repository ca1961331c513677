// A progress meter that keeps every report.
#pragma once

#include <string>
#include <vector>

#include "zul/core/GFilter.h"

class RecordingMeter : public GFilterMeter
{
public:
    std::string units;
    // Both start at -1, so a test can tell limits that were never set from a range that begins at
    // 0.
    int low = -1, high = -1;
    std::vector<int> values;

    void SetUnits(const char *text) override { units = text; }
    void SetLimits(int l, int h) override { low = l, high = h; }
    void SetValue(int value) override { values.push_back(value); }
    int CurrentValue() override { return values.empty() ? 0 : values.back(); }
};
