// One call's CDR as a text file: labelled lines, one per field, in groups,
// ending with the raw CDR text.
#pragma once

#include <filesystem>
#include <string>

#include "cdr/cdr_data_struct.h"

namespace sorvane {

// The file's text: 109 lines, each ended by LF.
std::string CdrExportText(const CdrDataStruct& call);
// "cdr_export_<cluster>_<node>_<call>.txt" with every character that cannot
// stand in a file name (separators, reserved and control characters) as "_".
std::string CdrExportFileName(const CdrDataStruct& call);
// Writes the text to a temporary file beside `path` and renames it over
// `path`; false with a reason in `error` when anything fails (the temporary
// file is removed then, and `path` is left as it was).
bool WriteCdrExport(const std::filesystem::path& path, const CdrDataStruct& call,
                    std::string* error);

} // namespace sorvane
