#pragma once
// Field-by-field little-endian encoding of the stored records at their fixed offsets.

#include "core/model/records.h"

#include <cstdint>
#include <span>

namespace ovalune {

// Each encode writes exactly the record's size into `out`; each decode reads exactly that many
// bytes from `in`. The spans must hold at least the record's size.
void encodeHeader(const ScenarioHeader& r, std::span<uint8_t> out);
void decodeHeader(std::span<const uint8_t> in, ScenarioHeader& r);
void encodeEvent(const ScenarioEvent& r, std::span<uint8_t> out);
void decodeEvent(std::span<const uint8_t> in, ScenarioEvent& r);
void encodeAccount(const Account& r, std::span<uint8_t> out);
void decodeAccount(std::span<const uint8_t> in, Account& r);
void encodeAccountTable(const AccountTable& r, std::span<uint8_t> out);
void decodeAccountTable(std::span<const uint8_t> in, AccountTable& r);
void encodeGroupTable(const GroupTable& r, std::span<uint8_t> out);
void decodeGroupTable(std::span<const uint8_t> in, GroupTable& r);
void encodeReportOptions(const ReportOptions& r, std::span<uint8_t> out);
void decodeReportOptions(std::span<const uint8_t> in, ReportOptions& r);
void encodeDistribution(const DistributionSettings& r, std::span<uint8_t> out);
void decodeDistribution(std::span<const uint8_t> in, DistributionSettings& r);
void encodeLayout(const LayoutBlock& r, std::span<uint8_t> out);
void decodeLayout(std::span<const uint8_t> in, LayoutBlock& r);
void encodeBudget(const Budget& r, std::span<uint8_t> out);
void decodeBudget(std::span<const uint8_t> in, Budget& r);

} // namespace ovalune
