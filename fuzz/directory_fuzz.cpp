// The graded directory document.
#include "model/score_document.h"
#include "online/directory_tree.h"
#include "online/version.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace scorvia;
    LoadedDocument loaded = ParseXml(std::string(reinterpret_cast<const char*>(data), size));
    if (loaded) {
        // The tree is built only for bytes that parse as XML; its result is discarded.
        BuildDirectoryTree(*loaded.document, ProgramVersion());
    }
    return 0;
}
