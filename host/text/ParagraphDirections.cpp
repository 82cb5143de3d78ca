#include "text/ParagraphDirections.h"

#include "text/ParagraphDirection.h"

#include <algorithm>

namespace host {
namespace text {

namespace {

constexpr size_t npos = std::string::npos;
// How many paragraphs and runs are kept: a view asks about the few around what it shows.
constexpr size_t kKept = 16;
const std::string kParagraphSeparator = "\xE2\x80\xA9"; // U+2029

// The length of the line break starting at byte `at`; 0 where none does.
size_t breakAt(const std::string &text, size_t at)
{
    const char c = text[at];
    if (c == '\n')
        return 1;
    if (c == '\r')
        return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    return c == '\xE2' && text.compare(at, 3, kParagraphSeparator) == 0 ? 3 : 0;
}

bool startsParagraph(const std::string &text, size_t at)
{
    if (at == 0)
        return true;
    if (at > text.size())
        return false;
    const char before = text[at - 1];
    if (before == '\n')
        return true;
    if (before == '\r')
        return at == text.size() || text[at] != '\n';
    return at >= 3 && text.compare(at - 3, 3, kParagraphSeparator) == 0;
}

// Where the line break before the paragraph starting at `at` (past the text's start) starts.
size_t breakBefore(const std::string &text, size_t at)
{
    if (text[at - 1] == '\n')
        return at >= 2 && text[at - 2] == '\r' ? at - 2 : at - 1;
    return text[at - 1] == '\r' ? at - 1 : at - 3;
}

// `at`, or the start of the line break it lies inside (between CR and LF, or inside U+2029).
size_t outsideBreak(const std::string &text, size_t at)
{
    for (size_t back = 1; back <= 2 && back <= at; ++back) {
        if (at - back < text.size() && breakAt(text, at - back) > back)
            return at - back;
    }
    return at;
}

// The first line break starting in [from, to), or to. Its bytes are never inside another character's.
size_t firstBreak(const std::string &text, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r' || (c == '\xE2' && breakAt(text, i)))
            return i;
    }
    return to;
}

// The first strong character or line break starting in [from, to) (a character read whole): its offset (npos
// for neither) and length, and its direction (Natural for a line break).
struct Found
{
    size_t at = npos;
    size_t length = 0;
    Direction direction = Direction::Natural;
    bool strong() const { return at != npos && direction != Direction::Natural; }
};

Found firstStrongOrBreak(const std::string &text, size_t from, size_t to)
{
    for (size_t i = from; i < to;) {
        if (const size_t n = breakAt(text, i))
            return Found{i, n, Direction::Natural};
        size_t n = 1;
        const Direction direction = strongDirectionAt(text, i, &n);
        if (direction != Direction::Natural)
            return Found{i, n, direction};
        i += n;
    }
    return Found{};
}

bool hasStrong(const std::string &text, size_t from, size_t to)
{
    for (size_t i = from; i < to;) {
        size_t n = 1;
        if (strongDirectionAt(text, i, &n) != Direction::Natural)
            return true;
        i += n;
    }
    return false;
}

} // namespace

Direction ParagraphDirections::at(const std::string &text, size_t offset)
{
    const size_t p = outsideBreak(text, std::min(offset, text.size()));
    if (const Known *known = kept(p))
        return known->direction;
    size_t start = 0;
    size_t end = 0;
    if (const std::optional<Direction> direction = read(text, p, &start, &end))
        return *direction;
    size_t last = start; // the run's last paragraph's start
    // None in it: the nearest paragraph before it with one decides, and the paragraphs between with none are
    // kept as one run.
    std::optional<Direction> direction;
    size_t decider = npos;
    while (start > 0 && !direction) {
        const size_t before = breakBefore(text, start);
        if (const Known *known = kept(before)) {
            direction = known->direction;
            if (known->run) {
                start = known->start;
                decider = known->strongAt;
                m_known.pop_back(); // kept() put it last
            }
            break;
        }
        size_t previous = 0;
        size_t unused = 0;
        direction = read(text, before, &previous, &unused);
        if (!direction)
            start = previous;
    }
    if (!direction) {
        // None before it either: the text's first strong character, after the run, decides; the paragraphs
        // with none up to its own join the run.
        direction = Direction::LeftToRight;
        size_t paragraph = last;
        for (size_t i = end; i < text.size();) {
            if (const size_t n = breakAt(text, i)) {
                end = i;
                last = paragraph;
                i += n;
                paragraph = i;
                continue;
            }
            size_t n = 1;
            const Direction found = strongDirectionAt(text, i, &n);
            if (found != Direction::Natural) {
                direction = found;
                decider = i;
                break;
            }
            i += n;
        }
        if (decider == npos) {
            end = text.size();
            last = paragraph;
        }
    }
    keep(Known{start, end, decider, *direction, true, last});
    return *direction;
}

const ParagraphDirections::Known *ParagraphDirections::kept(size_t at)
{
    const auto found =
        std::find_if(m_known.begin(), m_known.end(), [at](const Known &k) { return k.start <= at && at <= k.end; });
    if (found == m_known.end())
        return nullptr;
    // Last, as the last used: the first forgotten is the one used least lately.
    std::rotate(found, found + 1, m_known.end());
    return &m_known.back();
}

void ParagraphDirections::keep(const Known &known)
{
    if (m_known.size() >= kKept)
        m_known.erase(m_known.begin());
    m_known.push_back(known);
}

std::optional<Direction> ParagraphDirections::read(const std::string &text, size_t at, size_t *start, size_t *end)
{
    // Back to the paragraph's start, or to where a kept paragraph is known to run: it runs on to `at` where no
    // paragraph starts between.
    Known *below = nullptr;
    for (Known &k : m_known) {
        if (!k.run && k.end <= at && (!below || k.end > below->end))
            below = &k;
    }
    const size_t floor = below ? below->end : 0;
    size_t s = at;
    while (s > floor && !startsParagraph(text, s))
        --s;
    if (below && s == floor && !startsParagraph(text, s)) {
        below->end = at;
        return below->direction;
    }
    *start = s;
    const Found found = firstStrongOrBreak(text, s, text.size());
    if (found.strong()) {
        keep(Known{s, std::max(at, found.at + found.length), found.at, found.direction, false, found.at + found.length});
        return found.direction;
    }
    *end = found.at == npos ? text.size() : found.at;
    return std::nullopt;
}

void ParagraphDirections::edited(const std::string &text, size_t start, size_t end, size_t inserted)
{
    const auto moved = [&](size_t at) { return at - (end - start) + inserted; };
    // What the edit can have changed: what it put in, and a character before it that may have taken that in.
    const size_t reread = start - std::min(start, kJoinReach);
    const size_t putIn = start + inserted;
    std::vector<Known> kept;
    for (const Known &k : m_known) {
        if (k.run) {
            if (const std::optional<Known> run = editedRun(k, text, start, end, inserted))
                kept.push_back(*run);
            continue;
        }
        if (end < k.start || (end == k.start && start < end)) {
            // Before the paragraph: it moves, while a line break still ends the one before it.
            const Known shifted{moved(k.start), moved(k.end), moved(k.strongAt), k.direction, false, moved(k.clearTo)};
            if (startsParagraph(text, shifted.start))
                kept.push_back(shifted);
            continue;
        }
        if (start >= k.end + kJoinReach) {
            kept.push_back(k); // past what is known of it
            continue;
        }
        if (start < k.start || !startsParagraph(text, k.start))
            continue; // over its start
        // Within it: what the edit put in may hold line breaks, and the paragraph after the last runs on.
        const size_t from = std::max(reread, k.start);
        size_t paragraph = k.start;
        size_t firstBreakAt = npos;
        Found strong;
        size_t i = from;
        while (i < putIn) {
            if (const size_t n = breakAt(text, i)) {
                firstBreakAt = std::min(firstBreakAt, i);
                paragraph = i + n;
                strong = Found{};
                i += n;
                continue;
            }
            size_t n = 1;
            const Direction direction = strongDirectionAt(text, i, &n);
            if (direction != Direction::Natural && !strong.strong())
                strong = Found{i, n, direction};
            i += n;
        }
        const size_t read = i; // the end of the last character read
        if (firstBreakAt != npos && k.strongAt < from) {
            // Its head, now whole.
            kept.push_back(Known{k.start, firstBreakAt, k.strongAt, k.direction, false, std::min(k.clearTo, firstBreakAt)});
        }
        Known after{paragraph, end <= k.end ? std::max(moved(k.end), read) : read, npos, Direction::Natural, false};
        // What was known to hold no strong character after its first, past the edit, still holds none.
        const size_t clearPast = end <= k.clearTo ? std::max(moved(k.clearTo), read) : read;
        if (paragraph == k.start && k.strongAt < from) {
            after.strongAt = k.strongAt;
            after.direction = k.direction;
            after.clearTo = from >= k.clearTo ? k.clearTo : strong.strong() ? strong.at : clearPast;
        } else if (strong.strong()) {
            after.strongAt = strong.at;
            after.direction = strong.direction;
            after.clearTo = strong.at + strong.length;
        } else if (k.strongAt >= end && moved(k.strongAt) >= read) {
            after.strongAt = moved(k.strongAt);
            after.direction = k.direction;
            after.clearTo = moved(k.clearTo);
        } else {
            // Its first strong character went: the next one may lie anywhere past what was known to hold none.
            const Found next = firstStrongOrBreak(text, paragraph == k.start ? clearPast : read, text.size());
            if (!next.strong()) {
                // None left where it ends the text, and in a paragraph it was all of: a run of one paragraph.
                if (paragraph == k.start && next.at == npos && k.start == 0)
                    kept.push_back(Known{0, text.size(), npos, Direction::LeftToRight, true, 0});
                continue; // else read when asked
            }
            after.strongAt = next.at;
            after.direction = next.direction;
            after.end = std::max(after.end, next.at + next.length);
            after.clearTo = next.at + next.length;
        }
        kept.push_back(after);
    }
    m_known = std::move(kept);
    if (m_known.size() > kKept)
        m_known.erase(m_known.begin(), m_known.end() - kKept);
}

std::optional<ParagraphDirections::Known> ParagraphDirections::editedRun(const Known &run, const std::string &text,
                                                                         size_t start, size_t end, size_t inserted)
{
    const auto moved = [&](size_t at) { return at - (end - start) + inserted; };
    const size_t reread = start - std::min(start, kJoinReach);
    const size_t putIn = start + inserted;
    if (start > run.end) {
        // After it, while the line break ending it stands (an edit inside a broken one may have joined it to
        // something else). A run at the text's start goes by the text's first strong character: one the edit
        // puts in before it, or over it, decides anew.
        if (!breakAt(text, run.end))
            return std::nullopt;
        if (run.start > 0 || (run.strongAt != npos && start >= run.strongAt + kJoinReach + 1))
            return run;
        if (run.strongAt != npos && end > run.strongAt)
            return std::nullopt;
        if (hasStrong(text, std::max(reread, run.end), putIn))
            return std::nullopt;
        Known carried = run;
        carried.strongAt = run.strongAt == npos ? npos : moved(run.strongAt);
        return carried;
    }
    // Within it: kept while the edit leaves its ends be and puts no strong character in.
    if (start < run.start || end > run.end || !startsParagraph(text, run.start))
        return std::nullopt;
    const size_t from = std::max(reread, run.start);
    // Its last paragraph's start: after the last line break the edit put in it, else where it was (moved by an
    // edit before it; one over the break before it leaves it later than it is, so the run counts as more than
    // one paragraph).
    size_t last = start < run.clearTo ? moved(run.clearTo) : run.clearTo;
    bool breaks = false;
    for (size_t i = firstBreak(text, from, putIn); i < putIn; i = firstBreak(text, i, putIn)) {
        i += breakAt(text, i);
        breaks = true;
        last = start < run.clearTo ? last : i;
    }
    const Found strong = firstStrongOrBreak(text, from, putIn);
    if (!strong.strong() && !hasStrong(text, from, putIn))
        return Known{run.start, moved(run.end), run.strongAt == npos ? npos : moved(run.strongAt), run.direction, true, last};
    // A strong character put in a run of one paragraph makes it a paragraph with one: the first it put in, and
    // none after what it put in.
    if (breaks || run.clearTo != run.start || !strong.strong())
        return std::nullopt;
    Known paragraph{run.start, moved(run.end), strong.at, strong.direction, false, moved(run.end)};
    const Found next = firstStrongOrBreak(text, strong.at + strong.length, putIn);
    if (next.strong())
        paragraph.clearTo = next.at;
    return paragraph;
}

ParagraphDirections::Stretch ParagraphDirections::stretch(const std::string &text, size_t from, size_t to)
{
    Stretch stretch;
    to = std::min(to, text.size());
    from = std::min(from, to);
    stretch.first = at(text, from);
    // Each paragraph's own direction, and the one it takes laid out alone: its first strong character's there,
    // else the one before's; the first there that is not empty, with none, would take the direction of a strong
    // character further on.
    Direction own = stretch.first;
    std::optional<Direction> laid;
    for (size_t a = from;;) {
        const Found found = firstStrongOrBreak(text, a, to);
        const size_t b = found.strong() ? firstBreak(text, found.at + found.length, to) : std::min(found.at, to);
        if (a != from && found.strong()) {
            own = found.direction;
        } else if (a != from && b == to && to < text.size()) {
            own = at(text, a);
            stretch.last = std::make_pair(a - from, own);
        }
        // Else one with none ends inside the stretch: the one before decides, as laid out alone.
        const std::optional<Direction> alone = found.strong() ? std::optional<Direction>(found.direction) : laid;
        if (b > a && alone != own)
            stretch.marks.emplace_back(a - from, own);
        laid = b > a ? std::optional<Direction>(own) : alone;
        if (b >= to)
            break;
        a = b + breakAt(text, b);
        if (a >= to)
            break;
    }
    return stretch;
}

bool ParagraphDirections::holds(const std::string &text, const Stretch &stretch, size_t from)
{
    return at(text, from) == stretch.first &&
           (!stretch.last || at(text, from + stretch.last->first) == stretch.last->second);
}

} // namespace text
} // namespace host
