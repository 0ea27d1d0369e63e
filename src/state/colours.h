#pragma once

#include <cstdint>

namespace scorvia {

/// The program's colours, Windows RGB values 0x00BBGGRR as the display list and the controls keep
/// them. Colour fields stay plain numbers: a picture may hold any colour, these are the named ones.
enum class Colour : std::int32_t {
    Black = 0x000000,
    White = 0xFFFFFF,
    Red = 0x0000FF,
    Green = 0x00FF00,
    Blue = 0xFF0000,
    Yellow = 0x00FFFF,
    Cyan = 0xFFFF00,
    Magenta = 0xFF00FF,
    LightRed = 0xC0C0FF,
    PaleCyan = 0xFFFF80,
    Grey = 0xC0C0C0,
    DarkGrey = 0x808080,
    DarkRed = 0x000040,
};

constexpr std::int32_t Rgb(Colour c) {
    return static_cast<std::int32_t>(c);
}

namespace colours {

constexpr std::int32_t kBlack = Rgb(Colour::Black);
constexpr std::int32_t kWhite = Rgb(Colour::White);
constexpr std::int32_t kRed = Rgb(Colour::Red);
constexpr std::int32_t kGreen = Rgb(Colour::Green);
constexpr std::int32_t kMagenta = Rgb(Colour::Magenta);
constexpr std::int32_t kYellow = Rgb(Colour::Yellow);
constexpr std::int32_t kLightRed = Rgb(Colour::LightRed);    ///< notes outside the practice range
constexpr std::int32_t kScoreBackground = Rgb(Colour::Grey); ///< the picture while no run is on
constexpr std::int32_t kMeasureRed = Rgb(Colour::DarkRed);   ///< measure marks of the rhythm graph

// The on-screen piano.
constexpr std::int32_t kWhiteKeyColour = Rgb(Colour::White);
constexpr std::int32_t kBlackKeyColour = Rgb(Colour::Black);
constexpr std::int32_t kKeyWhiteHighlight = Rgb(Colour::PaleCyan); ///< a key of the expected chord
constexpr std::int32_t kKeyBlackHighlight = Rgb(Colour::Cyan);
constexpr std::int32_t kCaptionBlue = Rgb(Colour::Blue);    ///< the caption of a played key
constexpr std::int32_t kWhiteKeyGreyed = Rgb(Colour::Grey); ///< keys a run leaves out
constexpr std::int32_t kBlackKeyGreyed = Rgb(Colour::DarkGrey);

} // namespace colours

} // namespace scorvia
