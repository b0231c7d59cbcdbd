/*
 * Opens a sound file through libsndfile when constructed and records its frame count, rate,
 * channel count and format. Each read then hands out interleaved float frames, and the destructor
 * closes the handle.
 */
#include "host/audio/SoundFileReader.h"

#include "host/HostError.h"

#include <sndfile.h>

#include <filesystem>

SoundFileReader::SoundFileReader(const std::string& path) : filePath(path) {
    // libsndfile happily opens some non-files (a directory reads as an empty stream).
    std::error_code error;
    // The error_code overload does not throw. A path it cannot inspect falls through to sf_open,
    // which reports the problem.
    if (std::filesystem::is_directory(path, error)) {
        throw HostError("cannot read " + path + ": it is a directory");
    }
    SF_INFO info{};
    file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        throw HostError("cannot read " + path + ": " + sf_strerror(nullptr));
    }
    frameCount = info.frames;
    rate = info.samplerate;
    channelCount = info.channels;
    // The masks split libsndfile's combined format into the major format and the subtype, which
    // SoundFormat keeps apart and ORs back together.
    fileFormat.container = info.format & SF_FORMAT_TYPEMASK;
    fileFormat.encoding = info.format & SF_FORMAT_SUBMASK;
}

SoundFileReader::~SoundFileReader() {
    if (file != nullptr) {
        sf_close(file);
    }
}

std::int64_t SoundFileReader::read(float* interleaved, std::int64_t count) {
    // The call returns fewer frames than asked near the end of the file and 0 at its end. The
    // error state is checked after every block.
    const sf_count_t got = sf_readf_float(file, interleaved, count);
    if (sf_error(file) != SF_ERR_NO_ERROR) {
        throw HostError("cannot read " + filePath + ": " + sf_strerror(file));
    }
    return got;
}
