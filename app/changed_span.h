#pragma once

// Where two texts differ: they share `head` characters at the start and `tail` at the end, and
// only what lies between needs writing, so that an edit touches no more of a document than it
// changes.

#include <QString>
#include <algorithm>

namespace app {

struct ChangedSpan {
    qsizetype head = 0;
    qsizetype tail = 0;

    // The changed part of `after`.
    QString Of(const QString& after) const { return after.mid(head, after.size() - tail - head); }
};

inline ChangedSpan ChangedSpanOf(const QString& before, const QString& after) {
    const qsizetype shorter = std::min(before.size(), after.size());
    ChangedSpan span;
    span.head = std::mismatch(before.cbegin(), before.cbegin() + shorter, after.cbegin()).first -
                before.cbegin();
    span.tail =
        std::mismatch(before.crbegin(), before.crbegin() + (shorter - span.head), after.crbegin())
            .first -
        before.crbegin();
    return span;
}

}  // namespace app
