// 64-bit ARM's Advanced SIMD: two frames per double-precision register; four frames per pass.
#include "midside/MidSideKernelsDetail.h"

#if BRISOLEN_KERNELS_AARCH64

#include <arm_neon.h>
#include <cstring>

// Forces each helper into the loop that calls it, so the vector loops make no calls even in
// unoptimised builds, like the scalar frame helpers.
#define NEON_INLINE [[gnu::always_inline]] inline

namespace midside::detail {
namespace {

// Each field holds the same halved gain in both lanes, so one multiply scales two frames at once.
struct NeonGains {
    // Both gains times 0.5: see halvedGain.
    float64x2_t mid;
    float64x2_t side;
};

// Four consecutive frames of one channel, widened: low holds frames 0 and 1, high holds frames 2
// and 3.
struct NeonQuad {
    float64x2_t low;
    float64x2_t high;
};

struct NeonPair {
    float64x2_t left;
    float64x2_t right;
};

// Folding the 0.5 into the gains saves the final halving multiply per output; a mid gain of 1
// becomes 0.5 in both lanes.
NEON_INLINE NeonGains broadcastGains(float midGain, float sideGain) {
    return {vdupq_n_f64(halvedGain(midGain)), vdupq_n_f64(halvedGain(sideGain))};
}

// The vector forms of addInOrder and multiplyInOrder (MidSideKernelsDetail.h): the first
// operand's NaN wins, as in the scalar formula.
NEON_INLINE float64x2_t addInOrder(float64x2_t first, float64x2_t second) {
    // The "+w" constraint makes first both input and output, so the instruction's operand order is
    // the order written and the first operand's NaN comes out.
    asm("fadd %0.2d, %0.2d, %1.2d" : "+w"(first) : "w"(second));
    return first;
}

NEON_INLINE float64x2_t multiplyInOrder(float64x2_t first, float64x2_t second) {
    asm("fmul %0.2d, %0.2d, %1.2d" : "+w"(first) : "w"(second));
    return first;
}

// The outputs of two frames, before rounding to float.
NEON_INLINE NeonPair mixTwoFrames(float64x2_t left, float64x2_t right, const NeonGains& gains) {
    // With gains 1 and frame L = 1, R = 0.5: mid = 1.5 * 0.5 = 0.75 and side = 0.5 * 0.5 = 0.25,
    // giving left 1.0 and right 0.5, as (M + S) * 0.5 and (M - S) * 0.5 give.
    const float64x2_t mid = multiplyInOrder(addInOrder(left, right), gains.mid);
    // Subtraction needs no pinning: the compiler cannot swap its operands.
    const float64x2_t side = multiplyInOrder(vsubq_f64(left, right), gains.side);
    return {addInOrder(mid, side), vsubq_f64(mid, side)};
}

// Four frames widened to double, loaded in one go (the load needs no alignment).
NEON_INLINE NeonQuad loadFourFrames(const float* samples) {
    const float32x4_t narrow = vld1q_f32(samples);
    // vcvt_f64_f32 widens lanes 0 and 1, vcvt_high_f64_f32 lanes 2 and 3, so frame order is kept.
    return {vcvt_f64_f32(vget_low_f32(narrow)), vcvt_high_f64_f32(narrow)};
}

NEON_INLINE void storeFourFrames(float* samples, float64x2_t low, float64x2_t high) {
    // A plain copy of the register: the compiler makes it one unaligned vector store.
    const float32x4_t narrow = vcvt_high_f32_f64(vcvt_f32_f64(low), high);
    std::memcpy(samples, &narrow, sizeof narrow);
}

} // namespace

void overwriteFramesNeon(const float* inL, const float* inR, float* outL, float* outR,
                         std::int32_t frames, float midGain, float sideGain) {
    // Returning here keeps a negative count from turning into a huge size_t below.
    if (frames <= 0) {
        return;
    }
    const std::size_t count = static_cast<std::size_t>(frames);
    // Rounds down to a multiple of four: 10 frames give a vector end of 8, and frames 8 and 9 go
    // through the scalar tail.
    const std::size_t vectorEnd = count & ~std::size_t{3};
    const NeonGains gains = broadcastGains(midGain, sideGain);
    for (std::size_t i = 0; i < vectorEnd; i += 4) {
        // Both channels of the four frames are loaded before either output is stored, which keeps
        // straight or crossed in-place buffers correct.
        const NeonQuad left = loadFourFrames(inL + i);
        const NeonQuad right = loadFourFrames(inR + i);
        const NeonPair low = mixTwoFrames(left.low, right.low, gains);
        const NeonPair high = mixTwoFrames(left.high, right.high, gains);
        storeFourFrames(outL + i, low.left, high.left);
        storeFourFrames(outR + i, low.right, high.right);
    }
    for (std::size_t i = vectorEnd; i < count; ++i) {
        // The tail takes the unhalved gains, since overwriteFrame halves at the end; both ways
        // round alike.
        overwriteFrame(inL, inR, outL, outR, i, midGain, sideGain);
    }
}

void accumulateFramesNeon(const float* inL, const float* inR, float* outL, float* outR,
                          std::int32_t frames, float midGain, float sideGain) {
    if (frames <= 0) {
        return;
    }
    const std::size_t count = static_cast<std::size_t>(frames);
    const std::size_t vectorEnd = count & ~std::size_t{3};
    const NeonGains gains = broadcastGains(midGain, sideGain);
    for (std::size_t i = 0; i < vectorEnd; i += 4) {
        const NeonQuad left = loadFourFrames(inL + i);
        const NeonQuad right = loadFourFrames(inR + i);
        const NeonPair low = mixTwoFrames(left.low, right.low, gains);
        const NeonPair high = mixTwoFrames(left.high, right.high, gains);
        // The earlier outputs are read after the inputs and before any store, so in-place buffers
        // still see each value once.
        const NeonQuad previousLeft = loadFourFrames(outL + i);
        const NeonQuad previousRight = loadFourFrames(outR + i);
        // The existing output comes first, as in accumulateFrame, so its NaN wins over a new one.
        storeFourFrames(outL + i, addInOrder(previousLeft.low, low.left),
                        addInOrder(previousLeft.high, high.left));
        storeFourFrames(outR + i, addInOrder(previousRight.low, low.right),
                        addInOrder(previousRight.high, high.right));
    }
    // Fewer than four frames left, or fewer than four in all, run through the scalar formula.
    for (std::size_t i = vectorEnd; i < count; ++i) {
        accumulateFrame(inL, inR, outL, outR, i, midGain, sideGain);
    }
}

} // namespace midside::detail

#endif
