#pragma once

// The lcd command: table lines of display codes for texts, on the character generator of the
// user's module, with CGRAM glyphs for the characters it lacks.

#include <CLI/CLI.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_support.h"
#include "cli/place.h"
#include "cli/text_io.h"
#include "lcd/glyphs.h"
#include "lcd/rom.h"

namespace cli {

enum class LcdFormat {
    kDt,       // dt 0xA8, 0x70; text
    kDb,       // db 0xA8, 0x70; text
    kRetlw,    // retlw 0xA8 ; c, one line per character
    kC,        // 0xA8, 0x70, /* text */
    kCString,  // "\xA8\x70" /* text */
};

struct LcdOptions {
    // UTF-8, as given on the command line; when empty, each input line is one text.
    std::vector<std::string> texts;
    // The input's name in messages: the file as given, or "<stdin>".
    std::string inputName{kStandardInputName};
    LcdFormat format = LcdFormat::kDt;
    // Of the output; the code items are ASCII either way, so this is the comment's.
    Encoding encoding = Encoding::kUtf8;
    std::optional<std::size_t> maxLength;
    // A 0x00 after the codes of each text, for firmware that walks a table up to it.
    bool nul = false;
    // "\xNN" stands for the display code NN itself, "\\" for a backslash.
    bool escapes = false;
    // A character the display shows as a blank (other than the space) is an error, not a
    // warning.
    bool strict = false;
    lcd::Rom rom = lcd::Rom::kCyrillic;
    // When set, the characters the ROM lacks and these glyphs draw come from CGRAM: the load
    // table is written first, then the texts.
    const lcd::GlyphTable* glyphs = nullptr;
    // Where the glyphs are drawn for the eye, on standard error; empty for no preview.
    std::string previewOn;
    std::string previewOff;
};

// One table line (or, for retlw, one line per character) per text: the arguments, or else
// each line of `input`, which is read in `inputEncoding`. Preview lines go to `preview`.
void RunLcd(const LcdOptions& options, LineReader& input, Encoding inputEncoding,
            LineWriter& output, const Warn& warn,
            const std::function<void(const std::string&)>& preview = {});

class LcdCommand {
public:
    // Adds the command to `app`.
    explicit LcdCommand(CLI::App& app);

    bool Selected() const { return m_command->parsed(); }
    // After parsing; throws the failures of cli/errors.h.
    void Run(LineWriter& output, const Warn& warn);

private:
    CLI::App* m_command;
    LcdOptions m_options;
    EncodingOptions m_encodings;
    std::string m_format = "dt";
    std::string m_rom = "cyrillic";
    std::size_t m_maxLength = 0;
    CLI::Option* m_maxOption = nullptr;
    bool m_cgram = false;
    std::string m_glyphsPath;
    bool m_preview = false;
    bool m_asciiArt = false;
};

}  // namespace cli
