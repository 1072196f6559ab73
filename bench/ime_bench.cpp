// The input method engine's cost per key at growing preedit lengths: a letter typed onto
// a preedit of N letters (the candidates looked up again), and Backspace taking one away.
// The target is well under a millisecond at any length.
#include "ime/engine.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A preedit of `letters` letters: a word's beginning, then a name's letters.
ime::Engine composing(std::int64_t letters)
{
    ime::Engine engine;
    const std::string start = "kijetesantakalu";
    for (std::int64_t i = 0; i < letters; ++i)
        engine.press({ime::KeyKind::character, static_cast<char32_t>(i < 15 ? start[i] : 'a' + i % 26)});
    return engine;
}

void typeAndErase(benchmark::State& state)
{
    ime::Engine engine = composing(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.press({ime::KeyKind::character, U'a'}));
        benchmark::DoNotOptimize(engine.preedit());
        benchmark::DoNotOptimize(engine.press({ime::KeyKind::backspace}));
    }
    state.SetLabel("two keys and the preedit per iteration");
}
BENCHMARK(typeAndErase)->Arg(0)->Arg(1)->Arg(2)->Arg(5)->Arg(100)->Arg(10000);

// The busiest list: one letter, 30-odd candidates, paged with the arrows.
void browseCandidates(benchmark::State& state)
{
    ime::Engine engine = composing(0);
    engine.press({ime::KeyKind::character, U'p'});
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.press({ime::KeyKind::down}));
        benchmark::DoNotOptimize(engine.press({ime::KeyKind::up}));
    }
}
BENCHMARK(browseCandidates);

} // namespace

BENCHMARK_MAIN();
