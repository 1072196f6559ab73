#pragma once

#include "ime/engine.h"

#include <cstdint>

// Both frameworks give a key as an X key symbol with the character it types: one reading
// of them for the core.
namespace ime {

struct KeyState {
    bool shift = false;
    bool command = false; // Control, Alt, Super, Meta or Hyper held
    bool release = false;
};

// `character` is what the symbol types (0 for none).
Key keyOfSymbol(std::uint32_t symbol, char32_t character, KeyState state);

} // namespace ime
