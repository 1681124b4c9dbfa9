// The job of `dispcode-cli reorder` as a user would write it for speed in plain C++: the order
// line at the top gives the plan of where each character of the new order comes from, and each
// later line is put through it, as Windows-1251 bytes.
//
//   plain_reorder NEW_ORDER < LINES

#include "plain_io.h"

int main(int argc, char** argv) {
    if (argc != 2) plain::Usage("plain_reorder NEW_ORDER");
    const std::vector<short> fromUtf8 = plain::Utf8ToCp1251Table();
    // The UTF-8 of each Windows-1251 byte, its length in the last place.
    std::array<std::array<char, 4>, 256> toUtf8{};
    const std::array<std::string, 256> utf8 = plain::Cp1251ToUtf8();
    for (int b = 0; b < 256; ++b) {
        utf8[b].copy(toUtf8[b].data(), 3);
        toUtf8[b][3] = static_cast<char>(utf8[b].size());
    }
    std::string target;
    if (!plain::ToCp1251(argv[1], fromUtf8, target)) plain::Usage("plain_reorder: NEW_ORDER");

    std::vector<int> plan;  // for each place of the result: the place of the line it takes
    bool first = true;
    std::string bytes;
    std::vector<char> result;
    plain::Output out;
    plain::ForEachLine([&](std::string_view text) {
        if (!plain::ToCp1251(text, fromUtf8, bytes)) {
            std::fprintf(stderr, "plain_reorder: a character outside Windows-1251\n");
            std::exit(1);
        }
        if (first) {
            first = false;
            for (char letter = 'a'; letter <= 'g'; ++letter) {
                if (bytes.find(letter) == std::string::npos) {
                    std::fprintf(stderr, "plain_reorder: the first line is no order line\n");
                    std::exit(1);
                }
            }
            for (std::size_t j = 0; j < std::min(bytes.size(), target.size()); ++j) {
                const char c = target[j];
                const bool letter = c >= 'a' && c <= 'z';
                plan.push_back(letter ? static_cast<int>(bytes.find(c)) : static_cast<int>(j));
            }
            result.resize(plan.size() * 3 + 1);
            return;
        }
        char* at = result.data();
        const std::size_t n = std::min(bytes.size(), plan.size());
        for (std::size_t j = 0; j < n; ++j) {
            const int k = plan[j];
            const auto byte = k >= 0 && static_cast<std::size_t>(k) < bytes.size()
                                  ? static_cast<unsigned char>(bytes[static_cast<std::size_t>(k)])
                                  : static_cast<unsigned char>('?');
            const auto& u = toUtf8[byte];
            std::memcpy(at, u.data(), 3);  // one copy of three bytes, of which u[3] count
            at += u[3];
        }
        *at++ = '\n';
        out.Append(result.data(), static_cast<std::size_t>(at - result.data()));
    });
    return 0;
}
