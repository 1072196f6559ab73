#pragma once

// How the window's direct mode reaches a Velomarin input method engine on the session
// bus: each framework's engine owns a name of its own (both may run at once), with one
// object and interface. The engine types only when its input method is the one of the
// program that has the keyboard focus, and only for a caller of its own user.
//
//   Active() -> b        a focused program types through this engine now
//   Type(s text) -> b    commits the text there (the word being composed goes in first);
//                        false, and nothing done, when no focused program uses the engine
//   Erase(u count) -> b  takes back count characters: letters of the word being composed,
//                        else a Backspace each
namespace enginebus {

inline constexpr char ibusName[] = "org.velomarin.Engine.IBus";
inline constexpr char fcitx5Name[] = "org.velomarin.Engine.Fcitx5";
inline constexpr char objectPath[] = "/org/velomarin/Engine";
inline constexpr char interfaceName[] = "org.velomarin.Engine1";

inline constexpr char introspection[] = "<node><interface name='org.velomarin.Engine1'>"
                                        "<method name='Active'><arg type='b' direction='out'/></method>"
                                        "<method name='Type'><arg type='s' direction='in'/>"
                                        "<arg type='b' direction='out'/></method>"
                                        "<method name='Erase'><arg type='u' direction='in'/>"
                                        "<arg type='b' direction='out'/></method>"
                                        "</interface></node>";

// More is a click gone wrong: the window erases one at a time.
inline constexpr unsigned maxErase = 64;

} // namespace enginebus
