// libFuzzer target: any batch text through the statement parser and the LIMS engine.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "lims/engine.h"
#include "sql/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::unique_ptr<lims::Engine> engine = [] {
        lims::StoreOptions options;  // in-memory store with the demo day
        std::string error;
        return lims::openSqliteEngine(options, &error);
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    sql::Statement st = sql::parse(text);
    (void)st;
    if (engine) {
        lims::Outcome out = engine->execute(text);
        (void)out;
    }
    return 0;
}
