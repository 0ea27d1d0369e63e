// Compressed MusicXML: the zip container and its META-INF/container.xml.
#include "model/score_document.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace scorvia;
    const std::string archive(reinterpret_cast<const char*>(data), size);
    std::string root;
    LoadError error;
    if (ExtractRootfile(archive, root, error) && root.size() > kMaxDocumentBytes) {
        __builtin_trap(); // an entry past the limit must be refused, never inflated
    }
    return 0;
}
