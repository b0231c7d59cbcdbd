/*
 * Generates a repeatable test signal of three sines plus noise, faded at both ends and produced
 * block by block. Each read call continues from the shared position. The left channel carries all
 * three tones, and the right carries the centre tone minus the 330 Hz one. Mono averages the two
 * channels, so the 330 Hz tone cancels there.
 */
#include "host/audio/DemoSignal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double centreHz = 220.0;
constexpr double leftHz = 660.0;
constexpr double oppositeHz = 330.0;
constexpr double centreLevel = 0.25;
constexpr double leftLevel = 0.15;
constexpr double oppositeLevel = 0.15;
constexpr double noiseLevel = 0.02;
// Short fades keep the start and the end free of clicks.
constexpr double fadeSeconds = 0.01;

double tone(double hz, double seconds) {
    return std::sin(2.0 * std::numbers::pi * hz * seconds);
}

} // namespace

DemoSignal::DemoSignal(double sampleRate, double seconds, int channels)
    : rate(sampleRate), frameCount(static_cast<std::int64_t>(std::llround(sampleRate * seconds))),
      channelCount(std::clamp(channels, 0, 2)) {}

float DemoSignal::nextNoise() {
    // A fixed linear congruential sequence: the demo file is the same on every run.
    noiseState = noiseState * 1664525u + 1013904223u;
    // The shifted state divided by 2^23, less 1: a shifted 0 gives -1, and 16777215 gives just
    // under 1.
    return static_cast<float>(static_cast<double>(noiseState >> 8) / 8388608.0 - 1.0);
}

std::int64_t DemoSignal::read(float* interleaved, std::int64_t count) {
    // Past the end this is negative, the loop is skipped, and the return below clamps the count to
    // 0.
    const std::int64_t available = std::min(count, frameCount - position);
    const double fadeFrames = fadeSeconds * rate;
    for (std::int64_t i = 0; i < available; ++i, ++position) {
        const double t = static_cast<double>(position) / rate;
        const double fromEdge = static_cast<double>(std::min(position, frameCount - 1 - position));
        // Distance from the nearer end over the fade length: at 48 kHz the fade spans 480 frames,
        // so frame 240 gets 0.5, and the first and last frames get 0.
        const double fade = std::min(1.0, fromEdge / fadeFrames);
        const double centre = centreLevel * tone(centreHz, t);
        const double left = leftLevel * tone(leftHz, t);
        const double opposite = oppositeLevel * tone(oppositeHz, t);
        const auto leftSample =
            static_cast<float>(fade * (centre + left + opposite + noiseLevel * nextNoise()));
        const auto rightSample =
            static_cast<float>(fade * (centre - opposite + noiseLevel * nextNoise()));
        if (channelCount == 2) {
            interleaved[2 * i] = leftSample;
            interleaved[2 * i + 1] = rightSample;
        } else if (channelCount == 1) {
            // With no channels, nothing is written but the position still advances.
            interleaved[i] = 0.5f * (leftSample + rightSample);
        }
    }
    return std::max<std::int64_t>(available, 0);
}
