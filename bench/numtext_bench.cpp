// Number parsing and the screen form of numbers, each timed against the C
// library's nearest equivalent on the same inputs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "numtext/number_format.h"
#include "numtext/number_parse.h"

namespace {

using kestrune::Extended;

const std::array<std::string, 8> INPUTS = {
    "2", " 3 ", "2.5", "1e2", "&H3", "32767", "1234567890123456789", "1e4931",
};

/// The same values as the C library spells them: strtold would reject the
/// "&" at once and so time nothing.
const std::array<std::string, INPUTS.size()> C_LIBRARY_INPUTS = {
    "2", " 3 ", "2.5", "1e2", "0x3", "32767", "1234567890123456789", "1e4931",
};

const std::array<Extended, INPUTS.size()>& inputValues() {
  static const auto values = [] {
    std::array<Extended, INPUTS.size()> parsed{};
    for (std::size_t i = 0; i < INPUTS.size(); ++i) parsed[i] = kestrune::parseNumber(INPUTS[i]);
    return parsed;
  }();
  return values;
}

/// The same values as the C library's long double, for snprintf. Exact
/// wherever long double holds 64 significand bits or more.
const std::array<long double, INPUTS.size()>& inputLongDoubles() {
  static const auto values = [] {
    std::array<long double, INPUTS.size()> converted{};
    for (std::size_t i = 0; i < INPUTS.size(); ++i) {
      const Extended value = inputValues()[i];
      const int exponent = (value.signExponent() & 0x7FFF) - 16383 - 63;
      const long double magnitude =
          std::ldexp(static_cast<long double>(value.significand()), exponent);
      converted[i] = value.signBit() ? -magnitude : magnitude;
    }
    return converted;
  }();
  return values;
}

void labelInput(benchmark::State& state) {
  state.SetLabel(state.range(0) < 0 ? "all inputs"
                                    : INPUTS[static_cast<std::size_t>(state.range(0))]);
}

/// Runs `body` on the chosen input, or on every input in turn for -1.
template <class Body>
void runOnInputs(benchmark::State& state, Body body) {
  const auto chosen = state.range(0);
  for (auto _ : state) {
    if (chosen >= 0) {
      body(static_cast<std::size_t>(chosen));
      continue;
    }
    for (std::size_t i = 0; i < INPUTS.size(); ++i) body(i);
  }
  labelInput(state);
}

void BM_ParseNumber(benchmark::State& state) {
  runOnInputs(state,
              [](std::size_t i) { benchmark::DoNotOptimize(kestrune::parseNumber(INPUTS[i])); });
}

void BM_Strtold(benchmark::State& state) {
  runOnInputs(state, [](std::size_t i) {
    char* end = nullptr;
    benchmark::DoNotOptimize(std::strtold(C_LIBRARY_INPUTS[i].c_str(), &end));
    benchmark::DoNotOptimize(end);
  });
}

void BM_FormatNumber(benchmark::State& state) {
  runOnInputs(state, [](std::size_t i) {
    benchmark::DoNotOptimize(kestrune::formatNumber(inputValues()[i], 7));
  });
}

void BM_Snprintf(benchmark::State& state) {
  runOnInputs(state, [](std::size_t i) {
    // The same result type as formatNumber: a text made from the digits.
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "%.7Lg", inputLongDoubles()[i]);
    benchmark::DoNotOptimize(std::string(buffer, static_cast<std::size_t>(length)));
  });
}

/// Each input alone, and all of them in turn (-1). With repetitions the
/// fastest run is reported too: on a shared machine it is the steadiest figure.
void everyInput(benchmark::internal::Benchmark* b) {
  b->ComputeStatistics("min", [](const std::vector<double>& runs) {
    return *std::min_element(runs.begin(), runs.end());
  });
  b->Arg(-1);
  for (std::size_t i = 0; i < INPUTS.size(); ++i) b->Arg(static_cast<std::int64_t>(i));
}

BENCHMARK(BM_ParseNumber)->Apply(everyInput);
BENCHMARK(BM_Strtold)->Apply(everyInput);
BENCHMARK(BM_FormatNumber)->Apply(everyInput);
BENCHMARK(BM_Snprintf)->Apply(everyInput);

}  // namespace

BENCHMARK_MAIN();
