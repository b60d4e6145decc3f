#pragma once
// The exporter's /metrics page in the Prometheus text format (version 0.0.4): one family per
// metric with its HELP and TYPE, every sample labelled with the processor's name and address.
// Readings that are stale are left out rather than shown frozen.

#include "tcCtlWatched.h"

#include <string>
#include <vector>

class tcCtlMetrics {
public:
    static std::string render(const std::vector<tsCtlSnapshot>& processors);
    // A label value with backslash, double quote and line feed escaped.
    static std::string escape(const QString& value);
    // A sample value: the shortest exact text, "+Inf", "-Inf" or "NaN".
    static std::string number(double v);
};
