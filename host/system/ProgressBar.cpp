#include "host/system/ProgressBar.h"

#include "host/system/ExitGuard.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

constexpr int barWidth = 40;

} // namespace

ProgressBar::ProgressBar(std::int64_t totalFrames)
    : total(std::max<std::int64_t>(totalFrames, 1)),
      onTerminal(totalFrames > 0 && isatty(STDERR_FILENO) != 0),
      start(std::chrono::steady_clock::now()) {}

ProgressBar::~ProgressBar() {
    finish();
}

void ProgressBar::advance(std::int64_t frames) {
    if (!onTerminal) {
        return;
    }
    done += frames;
    if (!shown && std::chrono::steady_clock::now() - start < delay) {
        return;
    }
    shown = true;
    const int percent = static_cast<int>(std::min<std::int64_t>(100, done * 100 / total));
    if (percent != drawnPercent) {
        draw(percent);
    }
}

void ProgressBar::finish() {
    if (shown) {
        // Clear the line so the summary that follows starts on a clean one.
        std::fprintf(stderr, "\r%*s\r", barWidth + 8, "");
        std::fflush(stderr);
        exitguard::setProgressLineOpen(false);
        shown = false;
    }
    onTerminal = false;
}

void ProgressBar::draw(int percent) {
    drawnPercent = percent;
    const int filled = percent * barWidth / 100;
    const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                            std::string(static_cast<std::size_t>(barWidth - filled), '.');
    // Marked open before the bar is written: an interruption that arrives while or just after it
    // is written must still end the line.
    exitguard::setProgressLineOpen(true);
    std::fprintf(stderr, "\r[%s] %3d%%", bar.c_str(), percent);
    std::fflush(stderr);
}
