/*
 * Checks a PDF's structure with a small parser and gives its page count, or a reason for refusing
 * it. checkPdfPageTree maps the file and hands the bytes to a Reader, which indexes objects by
 * scanning, finds the catalogue and walks the page tree; a Lexer turns the bytes at an offset into
 * a Value. Objects the scan did not find are looked up in object streams, unpacked when first
 * needed. Problems travel up as thrown Refusal values, and limits on time, depth, pages and
 * inflated size bound the work.
 */
#include "engine/books/PdfPageTree.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QFile>

#include <zlib.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

namespace {

// Thrown inside the reader; checkPdfPageTree turns it into its answer. A
// hard one (out of time, out of memory) ends the reading even where a damaged
// object would only be passed over.
struct Refusal {
    QString problem;
    bool hard = false;
};

// For damage: loops that go through many objects catch this and carry on with the next one, while
// in the page tree walk it ends the check.
[[noreturn]] void refuse(const QString& problem)
{
    throw Refusal { problem, false };
}

// For a spent budget: the catch blocks in Reader rethrow it, and a new one must do the same or the
// limit would lose its effect.
[[noreturn]] void stop(const QString& problem)
{
    throw Refusal { problem, true };
}

bool isWhite(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// A delimiter ends a name or a keyword without white space, so "/Type/Page" reads as two names.
bool isDelimiter(char c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}'
        || c == '/' || c == '%';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The part of a PDF object the page tree needs: dictionaries, arrays,
// numbers, names and references; strings are read past.
struct Value {
    // Other covers strings and booleans, whose content is dropped. Null is the default, so a
    // missing object and a written null look alike to callers.
    enum class Kind { Null, Number, Name, Ref, Array, Dict, Other } kind = Kind::Null;
    double number = 0;
    QByteArray name;
    int ref = 0;
    std::vector<Value> items;
    // A dictionary's keys and their values, side by side (a pair would need
    // the value's type complete here).
    std::vector<QByteArray> keys;
    std::vector<Value> values;

    // Gives the first entry when a key is repeated. A value that is no dictionary has no keys and
    // gives null, so callers may ask before they test the kind. The pointer lives only as long as
    // this value.
    const Value* get(const char* key) const
    {
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key)
                return &values[i];
        return nullptr;
    }
    bool isName(const char* n) const { return kind == Kind::Name && name == n; }
};

// Reads objects from a span of bytes.
class Lexer {
public:
    // Keeps only a view, so the bytes must outlive the lexer. Reading can start in mid-file, for
    // instance right after an "obj".
    Lexer(QByteArrayView data, qsizetype pos, int maxDepth)
        : data_(data)
        , pos_(pos)
        , maxDepth_(maxDepth)
    {
    }

    qsizetype pos() const { return pos_; }

    // A comment counts as white space; its line end is taken by the next turn of the loop.
    void skipWhite()
    {
        while (pos_ < data_.size()) {
            const char c = data_[pos_];
            if (isWhite(c)) {
                ++pos_;
            } else if (c == '%') {
                while (pos_ < data_.size() && data_[pos_] != '\n' && data_[pos_] != '\r')
                    ++pos_;
            } else {
                return;
            }
        }
    }

    // Matches whole words only: "null]" fits "null", "nullable" does not. On a miss the word stays
    // unread, though the white space before it has been passed.
    bool keyword(const char* word)
    {
        skipWhite();
        const QByteArrayView w(word);
        if (data_.sliced(pos_).startsWith(w)) {
            const qsizetype end = pos_ + w.size();
            if (end == data_.size() || isWhite(data_[end]) || isDelimiter(data_[end])) {
                pos_ = end;
                return true;
            }
        }
        return false;
    }

    // Reads one object and leaves the position just after it. "<<" has to be tested before "<", or
    // a dictionary would be read as a hexadecimal string. Each level of nesting adds one to depth,
    // which bounds the recursion.
    Value value(int depth = 0)
    {
        if (depth > maxDepth_)
            refuse(QStringLiteral("an object is nested too deeply"));
        skipWhite();
        if (pos_ >= data_.size())
            refuse(QStringLiteral("an object ends with the file"));
        const char c = data_[pos_];
        Value v;
        if (c == '/') {
            v.kind = Value::Kind::Name;
            v.name = nameToken();
        } else if (c == '<' && pos_ + 1 < data_.size() && data_[pos_ + 1] == '<') {
            pos_ += 2;
            v.kind = Value::Kind::Dict;
            for (;;) {
                skipWhite();
                if (pos_ + 1 < data_.size() && data_[pos_] == '>' && data_[pos_ + 1] == '>') {
                    pos_ += 2;
                    break;
                }
                if (pos_ >= data_.size() || data_[pos_] != '/')
                    refuse(QStringLiteral("a dictionary is malformed"));
                QByteArray key = nameToken();
                Value entry = value(depth + 1);
                // Both lists grow only after the value has been read, which keeps them the same
                // length for get().
                v.keys.push_back(std::move(key));
                v.values.push_back(std::move(entry));
            }
        } else if (c == '[') {
            ++pos_;
            v.kind = Value::Kind::Array;
            // An array without its "]" still ends: value() finds no bytes left and refuses.
            for (;;) {
                skipWhite();
                if (pos_ < data_.size() && data_[pos_] == ']') {
                    ++pos_;
                    break;
                }
                v.items.push_back(value(depth + 1));
            }
        } else if (c == '(') {
            literalString();
            v.kind = Value::Kind::Other;
        } else if (c == '<') {
            const qsizetype end = data_.indexOf('>', pos_);
            if (end < 0)
                refuse(QStringLiteral("a string ends with the file"));
            pos_ = end + 1;
            v.kind = Value::Kind::Other;
        } else if (isDigit(c) || c == '-' || c == '+' || c == '.') {
            v = numberOrRef();
        } else if (keyword("null")) {
            v.kind = Value::Kind::Null;
        } else if (keyword("true") || keyword("false")) {
            v.kind = Value::Kind::Other;
        } else {
            // Refusing matters for the array loop too, which would otherwise stay forever on a
            // byte that no branch takes, such as a stray ")".
            refuse(QStringLiteral("an object is malformed"));
        }
        return v;
    }

private:
    // Expects the position on the slash. A slash followed at once by white space or a delimiter
    // gives an empty name.
    QByteArray nameToken()
    {
        ++pos_; // the slash
        const qsizetype start = pos_;
        while (pos_ < data_.size() && !isWhite(data_[pos_]) && !isDelimiter(data_[pos_]))
            ++pos_;
        return data_.sliced(start, pos_ - start).toByteArray();
    }

    // The opening bracket is counted by the loop itself, so "(a(b)c)" takes nesting through 1, 2,
    // 1 and 0. A backslash skips the byte after it, so an escaped bracket does not count.
    void literalString()
    {
        int nesting = 0;
        while (pos_ < data_.size()) {
            const char c = data_[pos_++];
            if (c == '\\')
                ++pos_;
            else if (c == '(')
                ++nesting;
            else if (c == ')' && --nesting == 0)
                return;
        }
        refuse(QStringLiteral("a string ends with the file"));
    }

    // An unsigned integer at pos, or -1.
    long long integerAt(qsizetype& at) const
    {
        long long n = 0;
        const qsizetype start = at;
        // Twelve digits at most keep n from overflowing. A longer run leaves the cursor on a
        // digit, so numberOrRef sees no white space there and reads a plain number.
        while (at < data_.size() && isDigit(data_[at]) && at - start < 12)
            n = n * 10 + (data_[at++] - '0');
        return at == start ? -1 : n;
    }

    // Looks ahead with separate cursors and moves pos_ only once the R is found, since a reference
    // starts like two plain numbers. [12 0 R 7] gives a reference to 12 and then 7, while [12 0 5]
    // gives three numbers.
    Value numberOrRef()
    {
        Value v;
        v.kind = Value::Kind::Number;
        // "n g R" is a reference.
        qsizetype at = pos_;
        const long long object = integerAt(at);
        if (object >= 0 && at < data_.size() && isWhite(data_[at])) {
            qsizetype after = at;
            while (after < data_.size() && isWhite(data_[after]))
                ++after;
            const long long generation = integerAt(after);
            if (generation >= 0 && after < data_.size() && isWhite(data_[after])) {
                while (after < data_.size() && isWhite(data_[after]))
                    ++after;
                if (after < data_.size() && data_[after] == 'R'
                    && (after + 1 == data_.size() || isWhite(data_[after + 1])
                        || isDelimiter(data_[after + 1]))) {
                    if (object > INT32_MAX)
                        refuse(QStringLiteral("an object number is out of range"));
                    v.kind = Value::Kind::Ref;
                    v.ref = static_cast<int>(object);
                    pos_ = after + 1;
                    return v;
                }
            }
        }
        const qsizetype start = pos_;
        while (pos_ < data_.size()
            && (isDigit(data_[pos_]) || data_[pos_] == '.' || data_[pos_] == '-' || data_[pos_] == '+'))
            ++pos_;
        // Text that is no valid number, such as "1-2", becomes 0 here.
        v.number = data_.sliced(start, pos_ - start).toByteArray().toDouble();
        return v;
    }

    QByteArrayView data_;
    qsizetype pos_;
    int maxDepth_;
};

// Refers to the file's bytes and the limits without copying them, so both must outlive it. The
// time budget starts at construction and covers all later work.
class Reader {
public:
    Reader(QByteArrayView data, const PdfLimits& limits)
        : data_(data)
        , limits_(limits)
        , deadline_(limits.timeBudget)
    {
    }

    int pageCount()
    {
        // The header may begin a little way into the file, but it must lie within the first 1024
        // bytes.
        if (data_.size() < 8 || !data_.first(1024 < data_.size() ? 1024 : data_.size()).contains("%PDF-"))
            refuse(QStringLiteral("the file is not a PDF"));
        const qsizetype tail = data_.size() > 1024 ? data_.size() - 1024 : 0;
        if (!data_.sliced(tail).contains("%%EOF"))
            refuse(QStringLiteral("the file is cut short (it has no end marker)"));
        // Has to run before catalog() and the walk, which find objects through offsets_.
        indexObjects();
        const Value root = catalog();
        const Value* pages = root.get("Pages");
        if (!pages || pages->kind != Value::Kind::Ref)
            refuse(QStringLiteral("the document has no page tree"));
        std::unordered_set<int> visited;
        int total = 0;
        countPages(pages->ref, 0, visited, total);
        if (total <= 0)
            refuse(QStringLiteral("the document has no pages"));
        return total;
    }

private:
    // Called from the loops that can run long. The clock is read only on every 4096th call, which
    // keeps the check cheap.
    void tick()
    {
        if ((++ticks_ & 0xfff) == 0 && deadline_.hasExpired())
            stop(QStringLiteral("reading the file takes too long"));
    }

    // Every "n g obj" in the file; a later definition replaces an earlier
    // one, as an update appended to the file does.
    void indexObjects()
    {
        qsizetype at = 0;
        for (;;) {
            at = data_.indexOf(QByteArrayView("obj"), at);
            if (at < 0)
                break;
            tick();
            const qsizetype end = at + 3;
            // A longer word that merely starts with "obj" defines nothing.
            if (end < data_.size() && !isWhite(data_[end]) && !isDelimiter(data_[end])) {
                at = end;
                continue;
            }
            // Backwards: white, generation, white, number.
            qsizetype p = at - 1;
            // This passes over "endobj", where a letter stands before "obj".
            if (p < 0 || !isWhite(data_[p])) {
                at = end;
                continue;
            }
            while (p >= 0 && isWhite(data_[p]))
                --p;
            const qsizetype genEnd = p;
            while (p >= 0 && isDigit(data_[p]))
                --p;
            if (p == genEnd || p < 0 || !isWhite(data_[p])) {
                at = end;
                continue;
            }
            while (p >= 0 && isWhite(data_[p]))
                --p;
            const qsizetype numEnd = p;
            while (p >= 0 && isDigit(data_[p]))
                --p;
            // INT32_MAX has ten digits, so a longer number cannot be in range and is dropped
            // before it is converted.
            if (p == numEnd || numEnd - p > 10 || (p >= 0 && !isWhite(data_[p]) && !isDelimiter(data_[p]))) {
                at = end;
                continue;
            }
            // For "12 0 obj" the walk back passes 0 and then 12, and offsets_[12] becomes the
            // position just after "obj", where a Lexer can start on the object.
            const long long number = data_.sliced(p + 1, numEnd - p).toByteArray().toLongLong();
            if (number > 0 && number <= INT32_MAX)
                offsets_[static_cast<int>(number)] = end;
            at = end;
        }
    }

    // The object, from the file or from an object stream; a missing one is
    // null, as PDF has it.
    Value object(int number)
    {
        tick();
        if (const auto it = offsets_.find(number); it != offsets_.end()) {
            Lexer lexer(data_, it->second, limits_.maxDepth);
            return lexer.value();
        }
        // A plain definition wins over a compressed one, and as long as every object is found in
        // plain form nothing is inflated.
        if (!streamsRead_)
            readObjectStreams();
        if (const auto it = compressed_.find(number); it != compressed_.end()) {
            const QByteArray& stream = inflated_[it->second.first];
            Lexer lexer(stream, it->second.second, limits_.maxDepth);
            return lexer.value();
        }
        return {};
    }

    // Follows a single reference: an object that is itself a reference comes back as a Ref.
    Value resolve(const Value& v) { return v.kind == Value::Kind::Ref ? object(v.ref) : v; }

    // The raw data of the stream object at offset (its dictionary read).
    QByteArrayView streamData(qsizetype offset, const Value& dict)
    {
        Lexer lexer(data_, offset, limits_.maxDepth);
        // The dictionary is read again only to learn where it ends.
        lexer.value();
        if (!lexer.keyword("stream"))
            return {};
        qsizetype start = lexer.pos();
        // Takes the line break after "stream", which is not part of the data.
        if (start < data_.size() && data_[start] == '\r')
            ++start;
        if (start < data_.size() && data_[start] == '\n')
            ++start;
        const Value* lengthEntry = dict.get("Length");
        // The length may be a reference, so this can call object() while the object streams are
        // still being listed.
        const Value length = lengthEntry ? resolve(*lengthEntry) : Value();
        // With data starting at 100 in a file of 200 bytes, a Length of 50 gives bytes 100 to 149.
        // A Length of 150 would run past the end, so the search for "endstream" decides instead.
        if (length.kind == Value::Kind::Number && length.number >= 0
            && start + static_cast<qsizetype>(length.number) <= data_.size())
            return data_.sliced(start, static_cast<qsizetype>(length.number));
        const qsizetype end = data_.indexOf(QByteArrayView("endstream"), start);
        return end < 0 ? QByteArrayView() : data_.sliced(start, end - start);
    }

    // Unpacks zlib data in pieces of 64 KiB. Cut or damaged data raises no refusal: what came out
    // before the error is returned.
    QByteArray inflate(QByteArrayView raw)
    {
        z_stream z {};
        if (inflateInit(&z) != Z_OK)
            return {};
        QByteArray out;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
        z.avail_in = static_cast<uInt>(raw.size());
        char chunk[65536];
        int status = Z_OK;
        while (status == Z_OK) {
            tick();
            z.next_out = reinterpret_cast<Bytef*>(chunk);
            z.avail_out = sizeof chunk;
            // The leading colons pick zlib's function; without them the name would mean this
            // method.
            status = ::inflate(&z, Z_NO_FLUSH);
            const auto produced = static_cast<qsizetype>(sizeof chunk - z.avail_out);
            // The sum runs over all streams of the file, so many small ones meet the same limit as
            // a single large one.
            inflatedBytes_ += produced;
            if (inflatedBytes_ > limits_.maxInflatedBytes) {
                // zlib's state has no destructor to free it when stop() throws, so it is released
                // first.
                inflateEnd(&z);
                stop(QStringLiteral("its compressed objects inflate beyond the limit"));
            }
            out.append(chunk, produced);
            if (status == Z_BUF_ERROR && z.avail_in == 0)
                break;
        }
        inflateEnd(&z);
        return out;
    }

    // The objects kept compressed in object streams, listed once.
    void readObjectStreams()
    {
        // Set before the work begins: a stream's Length may refer to an object not yet known, and
        // object() would then start this listing again from within itself.
        streamsRead_ = true;
        for (const auto& [number, offset] : offsets_) {
            tick();
            Lexer lexer(data_, offset, limits_.maxDepth);
            Value dict;
            try {
                dict = lexer.value();
            } catch (const Refusal& refusal) {
                if (refusal.hard)
                    throw;
                continue; // not an object the page tree needs
            }
            const Value* type = dict.get("Type");
            if (dict.kind != Value::Kind::Dict || !type || !type->isName("ObjStm"))
                continue;
            const Value* n = dict.get("N");
            const Value* first = dict.get("First");
            const Value* filter = dict.get("Filter");
            if (!n || !first || n->kind != Value::Kind::Number || first->kind != Value::Kind::Number)
                continue;
            const QByteArrayView raw = streamData(offset, dict);
            QByteArray bytes;
            // Only unfiltered streams and those whose filter is the single name FlateDecode are
            // read.
            if (!filter)
                bytes = raw.toByteArray();
            else if (filter->isName("FlateDecode"))
                bytes = inflate(raw);
            else
                continue;
            // compressed_ keeps this index instead of a pointer, because inflated_ may move its
            // elements as it grows.
            const auto index = inflated_.size();
            inflated_.push_back(bytes);
            Lexer header(inflated_.back(), 0, limits_.maxDepth);
            const auto count = static_cast<long long>(n->number);
            const auto base = static_cast<qsizetype>(first->number);
            // The stream opens with pairs of object number and offset, the offsets counted from
            // First. With First 20, the header "12 0 15 40" puts object 12 at 20 and object 15 at
            // 60. An N larger than the header holds ends the loop at the first pair that cannot be
            // read.
            for (long long i = 0; i < count; ++i) {
                tick();
                Value objectNumber;
                Value objectOffset;
                try {
                    objectNumber = header.value();
                    objectOffset = header.value();
                } catch (const Refusal& refusal) {
                    if (refusal.hard)
                        throw;
                    break;
                }
                if (objectNumber.kind != Value::Kind::Number || objectOffset.kind != Value::Kind::Number)
                    break;
                const auto at = base + static_cast<qsizetype>(objectOffset.number);
                if (at < 0 || at >= inflated_.back().size())
                    continue;
                // A number already listed keeps its first entry.
                compressed_.try_emplace(static_cast<int>(objectNumber.number), index, at);
            }
        }
    }

    // The document catalogue: the last trailer's (or cross-reference
    // stream's) root, else the last object that says it is one.
    Value catalog()
    {
        // Goes from the last trailer to the first, so the newest usable one wins. The test for 0
        // is needed because lastIndexOf takes -1 as the end of the data and would start over.
        for (qsizetype at = data_.lastIndexOf(QByteArrayView("trailer")); at >= 0;
             at = at > 0 ? data_.lastIndexOf(QByteArrayView("trailer"), at - 1) : -1) {
            tick();
            try {
                Lexer lexer(data_, at + 7, limits_.maxDepth);
                const Value trailer = lexer.value();
                if (const Value* root = trailer.get("Root"); root && root->kind == Value::Kind::Ref) {
                    // A root that is missing or no dictionary does not end the search; an earlier
                    // trailer may still name a good one.
                    const Value dict = object(root->ref);
                    if (dict.kind == Value::Kind::Dict)
                        return dict;
                }
            } catch (const Refusal& refusal) {
                if (refusal.hard)
                    throw;
            }
        }
        Value found;
        int foundAt = -1;
        // The map has no file order, so offsets are compared to find the last candidate.
        // Cross-reference streams and catalogue objects compete through the same foundAt.
        for (const auto& [number, offset] : offsets_) {
            tick();
            try {
                Lexer lexer(data_, offset, limits_.maxDepth);
                const Value dict = lexer.value();
                const Value* type = dict.get("Type");
                if (type && type->isName("XRef"))
                    if (const Value* root = dict.get("Root"); root && root->kind == Value::Kind::Ref)
                        if (const Value candidate = object(root->ref);
                            candidate.kind == Value::Kind::Dict && offset > foundAt) {
                            found = candidate;
                            foundAt = static_cast<int>(offset);
                        }
                if (type && type->isName("Catalog") && offset > foundAt) {
                    found = dict;
                    foundAt = static_cast<int>(offset);
                }
            } catch (const Refusal& refusal) {
                if (refusal.hard)
                    throw;
            }
        }
        if (foundAt < 0)
            refuse(QStringLiteral("the document has no catalogue"));
        return found;
    }

    // Walks the tree below a node: every node once (a node met again is a
    // cycle or a shared subtree, which no sound file has), each node's count
    // equal to the pages below it.
    int countPages(int number, int depth, std::unordered_set<int>& visited, int& total)
    {
        if (depth > limits_.maxDepth)
            refuse(QStringLiteral("the page tree is nested too deeply"));
        if (!visited.insert(number).second)
            refuse(QStringLiteral("the page tree lists a node more than once"));
        // Bounds trees made mostly of inner nodes, which the page limit alone would not stop: with
        // maxPages 1000, more than 3024 nodes are refused.
        if (static_cast<int>(visited.size()) > 2 * limits_.maxPages + 1024)
            refuse(QStringLiteral("the page tree has too many nodes"));
        const Value node = object(number);
        if (node.kind != Value::Kind::Dict)
            refuse(QStringLiteral("a node of the page tree is missing"));
        const Value* type = node.get("Type");
        const Value* kidsEntry = node.get("Kids");
        // Type decides when present; without it, having Kids makes the node a branch. Whatever is
        // not a branch counts as one page.
        const bool isTree = type ? type->isName("Pages") : kidsEntry != nullptr;
        if (!isTree) {
            if (++total > limits_.maxPages)
                refuse(QStringLiteral("the document has more than %1 pages").arg(limits_.maxPages));
            return 1;
        }
        const Value kids = kidsEntry ? resolve(*kidsEntry) : Value();
        if (kids.kind != Value::Kind::Array)
            refuse(QStringLiteral("a node of the page tree has no list of pages"));
        const Value* declared = node.get("Count");
        const Value count = declared ? resolve(*declared) : Value();
        // Tested before the children are visited, so an excessive claim is refused without walking
        // them. A node without a numeric Count is accepted and its pages are simply counted.
        if (count.kind == Value::Kind::Number && count.number > limits_.maxPages)
            refuse(QStringLiteral("the document claims more than %1 pages").arg(limits_.maxPages));
        int below = 0;
        for (const Value& kid : kids.items) {
            if (kid.kind != Value::Kind::Ref)
                refuse(QStringLiteral("the page tree lists a page that is not an object"));
            below += countPages(kid.ref, depth + 1, visited, total);
        }
        // A node declaring 5 over two branches of 2 pages each has 4 below it and is refused.
        if (count.kind == Value::Kind::Number && static_cast<long long>(count.number) != below)
            refuse(QStringLiteral("the page tree counts %1 pages where it has %2")
                       .arg(static_cast<long long>(count.number))
                       .arg(below));
        return below;
    }

    QByteArrayView data_;
    const PdfLimits& limits_;
    QDeadlineTimer deadline_;
    std::uint64_t ticks_ = 0;
    // Object number to the position just after its "obj".
    std::unordered_map<int, qsizetype> offsets_;
    bool streamsRead_ = false;
    std::vector<QByteArray> inflated_;
    // Object number to the index of its stream in inflated_ and its position in those bytes.
    std::unordered_map<int, std::pair<std::size_t, qsizetype>> compressed_;
    std::int64_t inflatedBytes_ = 0;
};

} // namespace

// The reason is written only on failure and only when problem is not null; on success the caller's
// string stays as it was.
std::optional<int> checkPdfPageTree(const QString& path, QString* problem, const PdfLimits& limits)
{
    const auto fail = [problem](const QString& why) -> std::optional<int> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the file cannot be read"));
    if (file.size() > limits.maxFileBytes)
        return fail(QStringLiteral("the file is larger than %1 bytes").arg(limits.maxFileBytes));
    if (file.size() == 0)
        return fail(QStringLiteral("the file is empty"));
    // Where the file cannot be mapped, its bytes are read into copy. The view below owns nothing,
    // so file and copy must both stay in scope until the reader is done.
    const uchar* mapped = file.map(0, file.size());
    QByteArray copy;
    if (!mapped) {
        copy = file.readAll();
        mapped = reinterpret_cast<const uchar*>(copy.constData());
    }
    const QByteArrayView data(reinterpret_cast<const char*>(mapped), file.size());
    try {
        Reader reader(data, limits);
        return reader.pageCount();
    } catch (const Refusal& refusal) {
        // Damage and spent limits end alike for the caller, as no value plus a reason.
        return fail(refusal.problem);
    } catch (const std::bad_alloc&) {
        return fail(QStringLiteral("the file needs more memory than it may have"));
    }
}

} // namespace engine
