// A play session's recording kept in a file by a RecordingWriter.
#pragma once

#include <memory>

#include "common/recording_sink.h"
#include "common/recording_writer.h"

namespace frontend {

std::unique_ptr<RecordingSink> recordingFileSink(RecordingWriter writer);

} // namespace frontend
