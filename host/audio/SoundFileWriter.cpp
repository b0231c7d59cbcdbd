/*
 * Starts a libsndfile stream on the descriptor of an OutputFile, takes blocks of frames through
 * write and completes the headers in finish. A failure at any step is thrown as HostError naming
 * the output's target, and the OutputFile keeps ownership of the descriptor.
 */
#include "host/audio/SoundFileWriter.h"

#include "host/HostError.h"
#include "host/system/OutputFile.h"

#include <sndfile.h>

SoundFileWriter::SoundFileWriter(OutputFile& output, SoundFormat format, int sampleRate,
                                 int channels)
    : outputFile(output) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format.libsndfileFormat();
    // The combination is checked before opening, so an impossible format fails before anything
    // reaches the descriptor.
    if (sf_format_check(&info) == 0) {
        throw HostError("cannot write " + output.target() + ": " + containerName(format.container) +
                        " files cannot hold " + encodingName(format.encoding) + " samples at " +
                        std::to_string(sampleRate) + " Hz in " + std::to_string(channels) +
                        " channel(s)");
    }
    // SF_FALSE leaves the descriptor open when the stream closes, because the OutputFile owns it.
    file = sf_open_fd(output.descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (file == nullptr) {
        throw HostError("cannot write " + output.target() + ": " + sf_strerror(nullptr));
    }
    // Integer encodings would otherwise wrap values beyond full scale around to the other sign.
    if (!isFloatingPoint(format.encoding)) {
        sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    }
}

SoundFileWriter::~SoundFileWriter() {
    if (file != nullptr) {
        sf_close(file);
    }
}

void SoundFileWriter::write(const float* interleaved, std::int64_t frames) {
    // A short write counts as a failure, so a partly written block never passes unnoticed.
    if (sf_writef_float(file, interleaved, frames) != frames) {
        throw HostError("cannot write " + outputFile.target() + ": " + sf_strerror(file));
    }
}

void SoundFileWriter::finish() {
    // The handle is cleared before closing, so the destructor does not close it a second time even
    // when this close throws.
    SNDFILE* closing = file;
    file = nullptr;
    if (sf_close(closing) != 0) {
        throw HostError("cannot write " + outputFile.target() + ": " + sf_strerror(nullptr));
    }
}
