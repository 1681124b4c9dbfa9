#include "cli/remap_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>
#include <string_view>

#include "cli/file_ops.h"
#include "cli/remap.h"
#include "cli/text_io.h"

namespace cli {

namespace {

constexpr int kExitChanges = 1;
constexpr int kExitFailure = 1;
constexpr int kExitBadUsage = 2;

void Say(const std::string& message) {
    std::fprintf(stderr, "dispcode-cli: %s\n", message.c_str());
}

std::string Counted(std::uint64_t n, const char* noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

remap::Order ReadOrder(const char* option, const std::string& text) {
    remap::Order order;
    if (auto error = remap::ParseOrder(text, order)) {
        throw BadUsage(std::string(option) + " \"" + text + "\": " + *error);
    }
    return order;
}

void RequireSegments(const remap::Order& order, const remap::Order& other, const char* name,
                     const char* otherName) {
    for (std::size_t k = 0; k < other.size; ++k) {
        if (!order.Has(other.segments[k])) {
            throw BadUsage(std::string(name) + " lacks segment " +
                           remap::SegmentName(other.segments[k]) + ", which " + otherName +
                           " names; both orders must name the same segments");
        }
    }
}

void WriteAll(std::string_view data, std::FILE* out, const std::string& name) {
    if (data.empty()) return;
    if (std::fwrite(data.data(), 1, data.size(), out) != data.size()) {
        throw IoError("cannot write " + name + ": " + std::strerror(errno));
    }
}

// Rewrites all of `in` into `out` (nothing is written without one) and returns what changed.
remap::Counts Rewrite(const remap::Settings& settings, std::FILE* in, const std::string& inName,
                      std::FILE* out, const std::string& outName) {
    remap::Rewriter rewriter(settings);
    // Read straight into the rewriter's buffer, which it rewrites in place.
    for (;;) {
        const std::span<char> space = rewriter.Space();
        const std::size_t n = std::fread(space.data(), 1, space.size(), in);
        if (n == 0) break;
        const std::string_view result = rewriter.Rewrite(n);
        if (out != nullptr) WriteAll(result, out, outName);
    }
    if (std::ferror(in)) throw IoError("cannot read " + inName + ": " + std::strerror(errno));
    const std::string_view result = rewriter.Finish();
    if (out != nullptr) WriteAll(result, out, outName);
    return rewriter.counts();
}

}  // namespace

RemapCommand::RemapCommand(CLI::App& app) {
    m_command = app.add_subcommand(
        "remap",
        "Rewrite the segment literals of firmware sources (0b00111111, b'00111111', B00111111, "
        "%00111111, 00111111b, a bare 00111111; with --hex and --dec also hexadecimal and "
        "decimal bytes) from one segment order into another, keeping every other byte as it "
        "is. Comments, strings and character constants are left alone.");
    m_command
        ->add_option("--from", m_from,
                     "The order the literals are written in, most significant bit first, e.g. "
                     "pgfedcba (bit 7 the decimal point, bit 0 segment a); a..g and p, h or dp "
                     "for the point, either case, '-' and '_' between letters ignored")
        ->required()
        ->type_name("ORDER");
    m_command->add_option("--to", m_to, "The order to rewrite them into, the same segments")
        ->required()
        ->type_name("ORDER");
    m_command->add_flag("--hex", m_hex,
                        "Also rewrite hexadecimal bytes: 0x3F, 3Fh, H'3F', $3F, in the same form "
                        "and letter case");
    m_command->add_flag("--dec", m_dec, "Also rewrite decimal bytes in C initialiser lists");
    m_command->add_flag("--invert", m_invert,
                        "Also flip the segment bits, for common anode <-> common cathode");
    m_command
        ->add_option("--match", m_match,
                     "Rewrite only lines in which this regular expression (ECMAScript) finds a "
                     "match, e.g. retlw")
        ->type_name("REGEX");
    m_command->add_flag("-i,--in-place", m_inPlace,
                        "Rewrite each FILE in place (safely: a new file renamed over the old); a "
                        "file without a literal to change is left untouched");
    m_command
        ->add_option("--backup", m_backup,
                     "With -i, keep each old file under its name with SUFFIX added")
        ->type_name("SUFFIX");
    m_command->add_flag("--verbose", m_verbose,
                        "Tell on standard error how many files, lines and literals changed");
    m_command->add_flag("--check", m_check,
                        "Change and write nothing; name each file that would change, and exit "
                        "with 1 if any would");
    m_command->add_option("FILE", m_files, "Sources to read; - or nothing for standard input")
        ->type_name("");
    m_command->footer(
        "Exit status: 0 done (with --check: nothing would change), 1 a literal would change "
        "(--check) or a file cannot be read or written, 2 bad usage.");
}

int RemapCommand::Run() {
    remap::Settings settings;
    try {
        const remap::Order from = ReadOrder("--from", m_from);
        const remap::Order to = ReadOrder("--to", m_to);
        RequireSegments(to, from, "--to", "--from");
        RequireSegments(from, to, "--from", "--to");
        settings.map = remap::MakeBitMap(from, to, m_invert);
        settings.hex = m_hex;
        settings.dec = m_dec;
        if (m_match) {
            try {
                settings.match.emplace(*m_match);
            } catch (const std::regex_error& e) {
                throw BadUsage("--match \"" + *m_match + "\": not a regular expression (" +
                               e.what() + ")");
            }
        }
        if (m_backup && !m_inPlace) throw BadUsage("--backup needs -i");
        if (m_backup && m_backup->empty()) throw BadUsage("--backup needs a non-empty SUFFIX");
        if (m_inPlace && m_files.empty()) throw BadUsage("-i needs the files to rewrite");
        if (m_files.empty()) m_files.push_back("-");
        std::vector<FileIdentity> seen;
        for (const std::string& file : m_files) {
            if (file == "-") {
                if (m_inPlace) throw BadUsage("-i rewrites files, not standard input");
                continue;
            }
            // Rewriting one file twice would remap it twice; to standard output, a file
            // may come twice, as with cat.
            if (!m_inPlace) continue;
            if (auto id = IdentityOfPath(file)) {
                for (const FileIdentity& other : seen) {
                    if (other == *id) throw BadUsage(file + " is given twice");
                }
                seen.push_back(*id);
            }
        }
    } catch (const BadUsage& e) {
        Say(e.what());
        std::fprintf(stderr, "Run 'dispcode-cli remap --help' for more information.\n");
        return kExitBadUsage;
    }

    remap::Counts total;
    std::size_t changedFiles = 0;
    const auto tell = [&](const std::string& name, const remap::Counts& counts) {
        total.literals += counts.literals;
        total.lines += counts.lines;
        changedFiles += counts.literals > 0;
        if (m_verbose || (m_check && counts.literals > 0)) {
            Say(name + ": " + Counted(counts.literals, "literal") +
                (m_check ? " would change" : " changed") + " on " + Counted(counts.lines, "line"));
        }
    };
    try {
        if (m_inPlace && !m_check) {
            for (const std::string& file : m_files) {
                Replacement replacement(file);
                const remap::Counts counts =
                    Rewrite(settings, replacement.original(), file, replacement.stream(), file);
                if (counts.literals > 0) {
                    replacement.Commit(m_backup ? std::optional(file + *m_backup) : std::nullopt);
                }
                tell(file, counts);
            }
        } else {
            // The results are written whole, each in one call: stdio's buffer would only
            // split them into more calls and copy a part of each.
            std::setvbuf(stdout, nullptr, _IONBF, 0);
            UseBinaryMode(stdout);
            UseBinaryMode(stdin);
            std::FILE* out = m_check ? nullptr : stdout;
            if (const auto output = out != nullptr ? IdentityOf(stdout) : std::nullopt) {
                for (const std::string& file : m_files) {
                    const auto input = file == "-" ? IdentityOf(stdin) : IdentityOfPath(file);
                    if (input == output) {
                        throw IoError((file == "-" ? std::string("standard input") : file) +
                                      " is standard output too; -i rewrites a file in place");
                    }
                }
            }
            for (const std::string& file : m_files) {
                const bool standard = file == "-";
                std::FILE* in = standard ? stdin : OpenToRead(file);
                if (in == nullptr)
                    throw IoError("cannot open " + file + ": " + std::strerror(errno));
                const std::string name = standard ? "standard input" : file;
                remap::Counts counts;
                try {
                    counts = Rewrite(settings, in, name, out, "standard output");
                } catch (...) {
                    if (!standard) std::fclose(in);
                    throw;
                }
                if (!standard) std::fclose(in);
                // The whole file out before its summary, which would otherwise come first on
                // a terminal.
                if (out != nullptr && std::fflush(out) != 0) {
                    throw IoError(std::string("cannot write standard output: ") +
                                  std::strerror(errno));
                }
                tell(name, counts);
            }
        }
    } catch (const IoError& e) {
        Say(e.what());
        return kExitFailure;
    } catch (const std::bad_alloc&) {
        // Only a --match line of hundreds of megabytes gets here.
        Say("out of memory");
        return kExitFailure;
    }
    if (m_verbose && m_files.size() > 1) {
        Say(std::to_string(changedFiles) + " of " + Counted(m_files.size(), "file") + ", " +
            Counted(total.lines, "line") + " and " + Counted(total.literals, "literal") +
            (m_check ? " would change" : " changed"));
    }
    return m_check && total.literals > 0 ? kExitChanges : 0;
}

}  // namespace cli
