// limit_alert.h: reads the host's alert of a limit that fails an allocation
// before the largest free region runs out.
#ifndef TARQUELLON_READER_LOG_LIMIT_ALERT_H_
#define TARQUELLON_READER_LOG_LIMIT_ALERT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "reader/log/report.h"

// Adds every limit that line tells, in the module's words (any limit on
// bytes or on mappings, whatever its name), to *limits. False where the
// line tells none.
bool readNearerLimits(std::string_view line, NearerLimits *limits);

#endif  // TARQUELLON_READER_LOG_LIMIT_ALERT_H_
