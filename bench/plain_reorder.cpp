// The job of `dispcode-cli reorder` as a user would write it for speed in plain C++: the order
// line at the top gives the plan of where each character of the new order comes from, and each
// later line is put through it, as Windows-1251 bytes.
//
//   plain_reorder NEW_ORDER < LINES

#include "plain_io.h"

int main(int argc, char** argv) {
    if (argc != 2) plain::Usage("plain_reorder NEW_ORDER");
    const std::vector<short> fromUtf8 = plain::Utf8ToCp1251Table();
    const std::array<std::string, 256> toUtf8 = plain::Cp1251ToUtf8();
    std::string target;
    if (!plain::ToCp1251(argv[1], fromUtf8, target)) plain::Usage("plain_reorder: NEW_ORDER");

    std::vector<int> plan;  // for each place of the result: the place of the line it takes
    bool first = true;
    std::string bytes, result;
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
            return;
        }
        result.clear();
        const std::size_t n = std::min(bytes.size(), plan.size());
        for (std::size_t j = 0; j < n; ++j) {
            const int k = plan[j];
            const auto byte = k >= 0 && static_cast<std::size_t>(k) < bytes.size()
                                  ? static_cast<unsigned char>(bytes[static_cast<std::size_t>(k)])
                                  : static_cast<unsigned char>('?');
            result += toUtf8[byte];
        }
        result.push_back('\n');
        out.Append(result);
    });
    return 0;
}
