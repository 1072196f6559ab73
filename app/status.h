#pragma once

#include "app/state.h"

#include <functional>
#include <string>
#include <string_view>

// The one line of words in the window, between the action keys and the text display:
// where the last picture went, or for a moment what typing or paste left out.
namespace app {

// Words that stay until others replace them; they end a notice.
void showStatus(StatusLine& line, std::u16string_view words);
// The same, the words as `say` says them, now and again after a switch of language.
void showStatus(StatusLine& line, std::function<std::u16string()> say);
// After a switch of language: the lasting words said in the new one.
void sayStatusAgain(StatusLine& line);
// Words that stay until endNotice, which brings back the lasting words, if any.
void showNotice(StatusLine& line, std::u16string_view words);
void endNotice(StatusLine& line);

} // namespace app
