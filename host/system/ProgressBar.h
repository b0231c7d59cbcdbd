// A one-line progress bar on stderr for long jobs, drawn only when stderr is a terminal and only
// once the job has run for a while: a job that ends sooner needs no bar.
#pragma once

#include <chrono>
#include <cstdint>

class ProgressBar {
public:
    // A job running this long or longer shows the bar.
    static constexpr std::chrono::milliseconds delay{1000};

    explicit ProgressBar(std::int64_t totalFrames);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void advance(std::int64_t frames);
    void finish();

private:
    void draw(int percent);

    std::int64_t total;
    std::int64_t done = 0;
    int drawnPercent = -1;
    bool onTerminal;
    bool shown = false;
    std::chrono::steady_clock::time_point start;
};
