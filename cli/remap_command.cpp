/*
 * Carries out the remap subcommand: the constructor declares the options, Run turns the parsed
 * ones into settings, and RewriteAll drives the rewriter over each input. Prepare goes through all
 * options and file names before the first input is rewritten, so a usage error anywhere in the
 * command line leaves every file as it was. For each input, bytes go from a descriptor through one
 * remap::Rewriter into an Output, which is a new file, standard output or nothing, while a
 * NotePrinter reports on standard error. Failures travel as exceptions: BadUsage ends the run
 * before the rewriting, IoError ends one input, and OutputError ends the whole run. The file list
 * and the language list run in parallel, one language for each input, and RewriteAll relies on
 * that.
 */
#include "cli/remap_command.h"

#include <cstdio>
#include <new>
#include <string_view>

#include "cli/command_support.h"
#include "cli/file_ops.h"
#include "cli/line_filter.h"
#include "cli/message.h"
#include "cli/platform.h"
#include "cli/text_io.h"
#include "remap/rewriter.h"

namespace cli {

namespace {

// As diff and cmp: with --check, 1 says that something would change and 2 that something went
// wrong; without it, 1 is a failure.
constexpr int kExitChanges = 1;
constexpr int kExitFailure = 1;
constexpr int kExitTrouble = 2;
// The most that one read takes, 65536 bytes. A literal may be cut at such a boundary; the rewriter
// holds its start back until the next piece, so the size has no effect on the result.
constexpr std::size_t kReadSize = 1 << 16;

// Writing standard output failed: nothing after it can be delivered, so the run stops.
class OutputError : public IoError {
public:
    using IoError::IoError;
};

// Adds an "s" for every number but one: 1 gives "1 line", 0 gives "0 lines".
std::string Counted(std::uint64_t n, const char* noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// Turns a parse error into BadUsage that quotes the option and its text, so the user sees which of
// the two orders is wrong. An Order that is returned has passed ParseOrder.
remap::Order ReadOrder(const char* option, const std::string& text) {
    remap::Order order;
    if (auto error = remap::ParseOrder(text, order)) {
        throw BadUsage(std::string(option) + " \"" + text + "\": " + *error);
    }
    return order;
}

// Checks one direction only: `order` must hold every segment of `other`, but may hold more.
// Prepare calls it both ways round to get equal sets. With --from pgfedcba and --to gfedcba, the
// call that looks for the segments of --from in --to fails on p.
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

// Into the new file of -i, or straight to standard output, so that a terminal sees each line
// as soon as it is rewritten.
class Output {
public:
    // The handle is borrowed: Output never closes it, so whatever opened the file must outlive
    // this object. The name serves only for error messages.
    static Output ToFile(platform::Handle file, std::string name) {
        return Output(file, std::move(name));
    }
    static Output ToStandardOutput() { return Output(platform::kStandardOutput, {}); }
    // For --check: the rewriting runs in full and counts its changes, but Write returns before it
    // touches the handle. Standard output is only a filler here.
    static Output Nowhere() {
        Output out(platform::kStandardOutput, {});
        out.m_discard = true;
        return out;
    }

    // The type of the exception decides how far a failure reaches. A failed write to standard
    // output would hit every later input too and throws OutputError; a failed write to a file
    // throws a plain IoError, which stops that file alone.
    void Write(std::string_view data) const {
        if (data.empty() || m_discard) return;
        const std::string error = platform::WriteAll(m_handle, data.data(), data.size());
        if (error.empty()) return;
        if (m_handle == platform::kStandardOutput) {
            throw OutputError("cannot write standard output: " + error);
        }
        throw IoError("cannot write " + m_name + ": " + error);
    }

private:
    Output(platform::Handle handle, std::string name) : m_handle(handle), m_name(std::move(name)) {}

    platform::Handle m_handle;
    std::string m_name;
    bool m_discard = false;
};

// Tells the notes of one input on standard error, in the form compilers use, so that editors
// and build logs point at the place.
class NotePrinter {
public:
    NotePrinter(std::string name, bool verbose) : m_name(std::move(name)), m_verbose(verbose) {}

    // A number left as it is gets reported only with --verbose. The other two kinds are always
    // printed, as they tell of a table or a line that may not have come out as the user expects.
    void operator()(const remap::Note& note) const {
        const std::string place = Located(m_name, note.line, note.column);
        switch (note.kind) {
            case remap::Note::Kind::kLeft:
                if (!m_verbose) return;
                // The reason is a string view, which need not end in a null byte, so its length
                // goes along as the precision of "%.*s", which must be an int.
                std::fprintf(stderr, "%sleft %s as it is: %.*s\n", place.c_str(),
                             Printable(note.literal).c_str(),
                             static_cast<int>(remap::ReasonText(note.reason).size()),
                             remap::ReasonText(note.reason).data());
                return;
            case remap::Note::Kind::kPartlyConverted:
                std::fprintf(stderr,
                             "%swarning: table partly converted: %llu rewritten, %llu left as "
                             "%s\n",
                             place.c_str(), static_cast<unsigned long long>(note.rewritten),
                             static_cast<unsigned long long>(note.left),
                             note.left == 1 ? "it is" : "they are");
                return;
            case remap::Note::Kind::kLineTooLong:
                std::fprintf(stderr,
                             "%swarning: a line longer than 1 MiB; --match does not look at it, "
                             "so it stays as it is\n",
                             place.c_str());
                return;
        }
    }

private:
    std::string m_name;
    bool m_verbose;
};

// Rewrites all of `in` into `out` and returns what changed. Reads what the descriptor has,
// never waiting for a full buffer, so that at a terminal each line is answered when it is
// complete and one end-of-input ends the run.
remap::Counts Rewrite(const remap::Settings& settings, const NotePrinter& notes,
                      platform::Handle in, const std::string& inName, const Output& out) {
    remap::Rewriter rewriter(settings, notes);
    std::string buffer(kReadSize, '\0');
    std::string result;
    for (;;) {
        const std::size_t n = platform::ReadSome(in, buffer.data(), buffer.size(), inName);
        // Zero bytes mean the end of the input. A short read does not, so the loop goes on after
        // one.
        if (n == 0) break;
        // Feed appends to the string, so without this the earlier pieces would be written again.
        // Clearing also lets the string be used again for each piece.
        result.clear();
        rewriter.Feed(std::string_view(buffer.data(), n), result);
        out.Write(result);
    }
    // The rewriter may still hold the last bytes, for instance when the input ends in the middle
    // of a possible literal. Finish releases them, and leaving it out would cut the end off the
    // output. The counts are read afterwards so that a literal in this tail is included.
    result.clear();
    rewriter.Finish(result);
    out.Write(result);
    return rewriter.counts();
}

// Matches the exact lower-case words: "C" gives no language, which Prepare reports as bad usage.
std::optional<remap::Language> LanguageOption(const std::string& text) {
    if (text == "c") return remap::Language::kC;
    if (text == "asm") return remap::Language::kAsm;
    return std::nullopt;
}

}  // namespace

// The options are bound to the members by reference, so this object must stay at its address until
// the command line has been parsed, and the members hold the user's values only after that.
RemapCommand::RemapCommand(CLI::App& app) {
    m_command = app.add_subcommand(
        "remap",
        "Rewrite the seven-segment patterns of C and PIC assembler sources from one segment "
        "order into another. By default only the data tables change: the items of C "
        "initialiser lists and the operands of retlw, dt, db, data and de. Binary literals "
        "(0b00111111, B00111111, b'00111111', 00111111b) are rewritten, with --hex and --dec "
        "also hexadecimal and decimal ones, each by its value and in its own form. Comments, "
        "strings and every other byte stay as they are.");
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
    m_command
        ->add_option("--lang", m_lang,
                     "The language of the sources: c (C, C++, Arduino, XC8, CCS, SDCC) or asm "
                     "(MPASM, gpasm). Without it, the file name tells: .c .h .cpp .ino ... or "
                     ".asm .inc; standard input needs it")
        ->type_name("LANG");
    m_command->add_flag("--hex", m_hex,
                        "Also rewrite hexadecimal literals: 0x3F, 3Fh, H'3F', $3F, in the same "
                        "form and letter case");
    m_command->add_flag("--dec", m_dec, "Also rewrite decimal literals: 63, D'63', .63");
    m_command->add_flag("--everywhere", m_everywhere,
                        "Rewrite the chosen literals wherever they stand in code, not only in "
                        "the tables; best with --match");
    m_command->add_flag("--invert", m_invert,
                        "Also flip the segment bits, for common anode <-> common cathode");
    // The help text depends on what the line filter can do: it promises a regular expression only
    // where LineFilterTakesRegex says so, and a plain text search otherwise.
    m_command
        ->add_option("--match", m_match,
                     LineFilterTakesRegex()
                         ? "Rewrite only lines in which this regular expression (RE2 syntax, "
                           "on the line's bytes) finds a match, e.g. retlw"
                         : "Rewrite only lines that hold this text, e.g. retlw")
        ->type_name("REGEX");
    m_command->add_flag("-i,--in-place", m_inPlace,
                        "Rewrite each FILE in place (safely: a new file renamed over the old); a "
                        "file without a literal to change is left untouched");
    m_command
        ->add_option("--backup", m_backup,
                     "With -i, keep each old file under its name with SUFFIX added")
        ->type_name("SUFFIX");
    m_command->add_flag("--verbose", m_verbose,
                        "Name each number of a table that is left as it is, with the reason, "
                        "and tell how many files, lines and literals changed");
    m_command->add_flag("--check", m_check,
                        "Change and write nothing; name each file that would change, and exit "
                        "with 1 if any would, 2 if a file cannot be read");
    m_command->add_option("FILE", m_files, "Sources to read; - or nothing for standard input")
        ->type_name("");
    m_command->footer(
        "A table in which some literals change and others cannot is named on standard error "
        "whatever the options. A file that cannot be read or written is named and the other "
        "files are still done. Exit status: 0 done, 1 a file could not be read or written, 2 "
        "bad usage; with --check, as diff: 0 nothing would change, 1 something would, 2 a file "
        "cannot be read or bad usage.");
}

// Only BadUsage is turned into the usage exit status here; failures while reading and writing get
// their status in RewriteAll.
int RemapCommand::Run() {
    remap::Settings settings;
    std::vector<remap::Language> languages;
    try {
        Prepare(settings, languages);
    } catch (const BadUsage& e) {
        Say(e.what());
        std::fprintf(stderr, "Run 'dispcode-cli remap --help' for more information.\n");
        return kExitBadUsage;
    }
    return RewriteAll(settings, languages);
}

// Fills `settings`, except for the language, which RewriteAll sets for each input, and appends
// exactly one language for each entry of m_files. Throws BadUsage at the first problem.
void RemapCommand::Prepare(remap::Settings& settings, std::vector<remap::Language>& languages) {
    const remap::Order from = ReadOrder("--from", m_from);
    const remap::Order to = ReadOrder("--to", m_to);
    // Both directions are needed: together they prove the sets equal, which MakeBitMap requires.
    RequireSegments(to, from, "--to", "--from");
    RequireSegments(from, to, "--from", "--to");
    // For example, from pgfedcba to pgfedcab, 0b00000001 (segment a in bit 0) becomes 0b00000010,
    // and with --invert 0b11111101.
    settings.map = remap::MakeBitMap(from, to, m_invert);
    settings.hex = m_hex;
    settings.dec = m_dec;
    settings.everywhere = m_everywhere;
    std::optional<remap::Language> language;
    // An empty --lang counts as not given, so the file names decide.
    if (!m_lang.empty()) {
        language = LanguageOption(m_lang);
        if (!language) throw BadUsage("--lang \"" + m_lang + "\": the languages are c and asm");
    }
    if (m_match) settings.match = MakeLineFilter(*m_match);
    if (m_backup && !m_inPlace) throw BadUsage("--backup needs -i");
    if (m_backup && m_backup->empty()) throw BadUsage("--backup needs a non-empty SUFFIX");
    if (m_inPlace && m_files.empty()) throw BadUsage("-i needs the files to rewrite");
    // Must come after the check above: with the "-" already added, a bare -i would no longer be
    // seen as lacking its files. From here on the list has at least one entry.
    if (m_files.empty()) m_files.push_back("-");
    std::vector<FileIdentity> seen;
    for (const std::string& file : m_files) {
        if (file == "-") {
            if (m_inPlace) throw BadUsage("-i rewrites files, not standard input");
            if (!language) {
                throw BadUsage(
                    "standard input: say which language it is with --lang c or "
                    "--lang asm");
            }
            languages.push_back(*language);
            continue;
        }
        // A --lang holds for all the files; without it each name is judged by itself, so one run
        // may mix C and assembler sources.
        const auto named = language ? language : remap::LanguageOfPath(file);
        if (!named) {
            throw BadUsage(file +
                           ": cannot tell the language from the name; say which it "
                           "is with --lang c or --lang asm");
        }
        languages.push_back(*named);
        // Rewriting one file twice would remap it twice; to standard output, a file
        // may come twice, as with cat.
        if (!m_inPlace) continue;
        // Identities are compared instead of the path texts. A second pass does real harm: with an
        // order that swaps a and b, 0b01 becomes 0b10 and then 0b01 again, undoing the work. A
        // path that yields no identity is not compared.
        if (auto id = IdentityOfPath(file)) {
            for (const FileIdentity& other : seen) {
                if (other == *id) throw BadUsage(file + " is given twice");
            }
            seen.push_back(*id);
        }
    }
}

int RemapCommand::RewriteAll(remap::Settings& settings,
                             const std::vector<remap::Language>& languages) {
    remap::Counts total;
    std::size_t changedFiles = 0;
    std::size_t failedFiles = 0;
    // Called only once an input is completely done, in place after the commit, so the totals hold
    // nothing from a file that failed halfway. Without --verbose it speaks only under --check, and
    // then only of files that would change, such as "a.c: 3 literals would change on 1 line".
    const auto tell = [&](const std::string& name, const remap::Counts& counts) {
        total.literals += counts.literals;
        total.lines += counts.lines;
        changedFiles += counts.literals > 0;
        if (m_verbose || (m_check && counts.literals > 0)) {
            std::string message = name + ": " + Counted(counts.literals, "literal") +
                                  (m_check ? " would change" : " changed") + " on " +
                                  Counted(counts.lines, "line");
            if (m_verbose && counts.resized > 0) {
                message += ", " + std::to_string(counts.resized) + " with another digit count";
            }
            Say(message);
        }
    };
    // One file that cannot be read or written stops only itself, as with sed, chmod and gzip:
    // the others are still rewritten, and the exit status tells of the failure.
    const auto fail = [&](const IoError& e) {
        Say(e.what());
        ++failedFiles;
    };
    const bool toStandardOutput = !m_inPlace && !m_check;
    try {
        for (std::size_t k = 0; k < m_files.size(); ++k) {
            const std::string& file = m_files[k];
            // The one settings object is shared by all inputs, so the language must be set before
            // each Rewrite.
            settings.language = languages[k];
            const bool standard = file == "-";
            const std::string name = standard ? "standard input" : file;
            const NotePrinter notes(standard ? std::string(kStandardInputName) : file, m_verbose);
            try {
                if (m_inPlace && !m_check) {
                    // Holds both the original to read and the new file to write. If anything below
                    // throws, Commit is not reached and the failure is reported for this file
                    // alone.
                    Replacement replacement(file);
                    // As with sed -i: the new file is a new inode, and the other names of the
                    // old one keep the old text.
                    if (m_verbose && replacement.links() > 1) {
                        Say("warning: " + file + " has " + std::to_string(replacement.links()) +
                            " hard links; the others keep the old text");
                    }
                    const remap::Counts counts =
                        Rewrite(settings, notes, replacement.original(), file,
                                Output::ToFile(replacement.output(), file));
                    // Without a changed literal the new text equals the old, so the new file is
                    // dropped and the original keeps its place. A backup is therefore made only
                    // for files that change: "a.c" with the suffix ".bak" is kept as "a.c.bak".
                    if (counts.literals > 0) {
                        replacement.Commit(m_backup ? std::optional(file + *m_backup)
                                                    : std::nullopt);
                    }
                    tell(file, counts);
                    continue;
                }
                // --check -i reads the files that -i would rewrite, and refuses the same ones.
                const InputFile in = standard
                                         ? InputFile("-")
                                         : InputFile(m_inPlace ? OpenRegularToRead(file)
                                                               : platform::OpenForReading(file),
                                                     file);
                // Done before the first byte is read or written, and only when the result goes to
                // standard output; the other modes write nothing there.
                if (toStandardOutput) in.CheckNotOutput();
                tell(name, Rewrite(settings, notes, in.get(), name,
                                   m_check ? Output::Nowhere() : Output::ToStandardOutput()));
            } catch (const OutputError&) {
                // OutputError is also an IoError, so its handler has to stand before the general
                // one. Otherwise a broken standard output would count as the failure of one file
                // and the loop would go on to the next.
                throw;
            } catch (const IoError& e) {
                fail(e);
            }
        }
    } catch (const IoError& e) {
        // Reached by the OutputError passed on above. The remaining inputs are not read and no
        // summary follows.
        Say(e.what());
        return kExitFailure;
    } catch (const std::bad_alloc&) {
        Say("out of memory");
        return kExitFailure;
    }
    // A single input has already had its own line from the lambda above, so the summary appears
    // only for several, as in "2 of 3 files, 5 lines and 9 literals changed; 1 failed". The files
    // that failed are part of the 3.
    if (m_verbose && m_files.size() > 1) {
        std::string summary =
            std::to_string(changedFiles) + " of " + Counted(m_files.size(), "file") + ", " +
            Counted(total.lines, "line") + " and " + Counted(total.literals, "literal") +
            (m_check ? " would change" : " changed");
        if (failedFiles > 0) summary += "; " + std::to_string(failedFiles) + " failed";
        Say(summary);
    }
    // Trouble outranks changes: one unreadable file and four literals to change give 2, since the
    // answer for the whole set is not known.
    if (m_check) return failedFiles > 0 ? kExitTrouble : total.literals > 0 ? kExitChanges : 0;
    // Changes alone do not affect the status outside --check; only a failed file makes it 1.
    return failedFiles > 0 ? kExitFailure : 0;
}

}  // namespace cli
