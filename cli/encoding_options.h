/*
 * Registers two options whose text the parser stores here, and converts that text to Encoding
 * values on request, so ask for them only after parsing.
 */
#pragma once

// --input-encoding and --encoding of a command; the output follows the input unless told
// otherwise.

#include <CLI/CLI.hpp>
#include <string>

#include "cli/text_io.h"

namespace cli {

struct EncodingOptions {
    std::string input = "utf-8";
    std::string output;

    // The parser keeps references to both strings, so this object must outlive parsing and not
    // move.
    void Add(CLI::App* command) {
        // The transform stores the listed spelling: "CP1251" becomes "cp1251", which the
        // case-sensitive comparison in Named needs.
        command
            ->add_option("--input-encoding", input,
                         "Code page of the input: utf-8, or cp1251 for Windows-1251 files")
            ->transform(CLI::IsMember({"utf-8", "cp1251"}, CLI::ignore_case))
            ->type_name("ENC")
            ->capture_default_str();
        command
            ->add_option("--encoding", output,
                         "Code page of the output: utf-8 or cp1251; by default that of the "
                         "input")
            ->transform(CLI::IsMember({"utf-8", "cp1251"}, CLI::ignore_case))
            ->type_name("ENC");
    }
    Encoding Input() const { return Named(input); }
    // Empty means the option was not given, so --input-encoding cp1251 alone yields kCp1251 here
    // too.
    Encoding Output() const { return output.empty() ? Input() : Named(output); }

private:
    static Encoding Named(const std::string& name) {
        return name == "cp1251" ? Encoding::kCp1251 : Encoding::kUtf8;
    }
};

}  // namespace cli
