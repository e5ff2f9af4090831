#pragma once
// UTF-8 decoding for the UI's glyph bookkeeping.

#include <string>
#include <string_view>

namespace engine {

/// Decodes UTF-8 into code points. A malformed byte sequence becomes U+FFFD and decoding goes on
/// with the next byte, so bad text never stops the game.
std::u32string DecodeUtf8(std::string_view utf8);

}  // namespace engine
