// Read by lupdate alone, beside the window's sources: a text the program would say and no
// translation has (tests/translations.py --expect-missing).
#include "app/language.h"

namespace app {

std::u16string sayTheNewText() { return say("Ein Satz, den keine Übersetzung kennt"); }

} // namespace app
