#include "editor/XmlParser.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/Utf8.h"

// The shared empties are writable arrays only so that they fit the char* fields; nothing
// writes to them and freeXmlTree never frees them.
char kXmlEmptyText[] = "";
namespace {
char emptyAttributeFlags[] = "";
}
char* kXmlEmptyAttributes[] = {nullptr, emptyAttributeFlags};

namespace {

bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameStart(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

// Characters of an entity name in a reference. Stopping at '&' and '<' keeps a stray '&' from
// scanning far ahead, so decoding stays linear.
bool isReferenceNameChar(char c) {
    return c != '\0' && c != ';' && c != '&' && c != '<' && c != '>' && c != '%' && c != '"' &&
           c != '\'' && !isXmlSpace(c);
}

int digitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the part of a character reference after "&#" ("65;" or "x263A;"). Returns the position
// after the ';', or null when the reference stays as written: no digits, no ';', zero, or not a
// Unicode scalar value (beyond U+10FFFF or a surrogate).
const char* readCharacterReference(const char* p, const char* end, char32_t& cp) {
    const bool hex = p < end && *p == 'x';
    if (hex) ++p;
    const char* digits = p;
    std::uint32_t value = 0;
    for (; p < end; ++p) {
        const int d = digitValue(*p, hex);
        if (d < 0) break;
        value = std::min<std::uint32_t>(value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d),
                                        0x110000);
    }
    if (p == digits || p >= end || *p != ';') return nullptr;
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) return nullptr;
    cp = value;
    return p + 1;
}

// UTF-16 with its signature (FE FF big-endian, FF FE little-endian) to UTF-8. Pairs of
// surrogates are combined; a lone surrogate becomes U+FFFD; an odd last byte is ignored.
std::string utf16ToUtf8(const unsigned char* in, std::size_t length) {
    const bool bigEndian = in[0] == 0xFE;
    const auto unitAt = [&](std::size_t i) -> char32_t {
        return bigEndian ? char32_t(in[i] << 8 | in[i + 1]) : char32_t(in[i + 1] << 8 | in[i]);
    };
    std::string out;
    out.reserve(length + length / 2);
    char bytes[4];
    for (std::size_t i = 2; i + 1 < length; i += 2) {
        char32_t cp = unitAt(i);
        if (cp >= 0xD800 && cp < 0xE000) {
            const char32_t low = (cp < 0xDC00 && i + 3 < length) ? unitAt(i + 2) : 0;
            if (low >= 0xDC00 && low < 0xE000) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else {
                cp = 0xFFFD;
            }
        }
        out.append(bytes, platform::encodeUtf8(cp, bytes));
    }
    return out;
}

void setError(XmlDocument& document, int line, const char* message) {
    // The record is fixed in size; a longer message is cut, which is all it needs.
    const std::string text =
        "[error near line " + std::to_string(line) + "]: " + (message ? message : "");
    const std::size_t n = std::min(text.size(), sizeof document.error - 1);
    std::memcpy(document.error, text.data(), n);
    document.error[n] = '\0';
}

void addPredefinedEntities(XmlDocument& document) {
    // Each maps to its character reference, so that "&amp;lt;" decodes to "&lt;" and not "<".
    document.entities = {
        {"lt", "&#60;"}, {"gt", "&#62;"}, {"quot", "&#34;"}, {"apos", "&#39;"}, {"amp", "&#38;"}};
}
constexpr std::size_t kPredefinedEntityCount = 5;

void freeNodeData(XmlNode* node) {
    if (node->attributes && node->attributes != kXmlEmptyAttributes) {
        char** list = node->attributes;
        std::size_t count = 0;
        while (list[2 * count]) ++count;
        const char* flags = list[2 * count + 1];
        for (std::size_t i = 0; i < count; ++i) {
            const auto f = static_cast<unsigned char>(flags[i]);
            if (f & kXmlAttributeNameAllocated) delete[] list[2 * i];
            if (f & kXmlAttributeValueAllocated) delete[] list[2 * i + 1];
        }
        delete[] flags;
        delete[] list;
    }
    if ((node->flags & kXmlTextAllocated) && node->text != kXmlEmptyText) delete[] node->text;
}

// Result of decoding a span: in place in the buffer, or in `owned` when it outgrew the span.
struct Decoded {
    char* text = nullptr;
    std::size_t length = 0;
    std::unique_ptr<char[]> owned;
};

class XmlReader {
public:
    XmlReader(XmlDocument& document, char* text, std::size_t length);
    void run();

private:
    enum class Mode { Text, AttributeCdata, AttributeOther, CdataSection, EntityValue };
    enum class EntityKind { General, Parameter };

    // An open element and what its children and text need while it is open.
    struct Frame {
        explicit Frame(XmlNode* element) : node(element) {}
        XmlNode* node;
        XmlNode* lastChild = nullptr;
        XmlNode* lastGroupHead = nullptr;
        std::unordered_map<std::string_view, XmlNode*> lastOfName;
        const char* firstText = nullptr;  // the only segment so far
        std::unique_ptr<char[]> firstOwned;
        std::string joined;  // all segments, once there is a second one
        bool isJoined = false;
        std::size_t textLength = 0;
    };

    // A span being decoded: the input itself at the bottom, entity replacement texts above.
    struct Source {
        const char* p;
        const char* end;
        EntityKind kind;
        std::size_t entity;  // index in its table; meaningless for the bottom source
        bool counted;        // bytes read here count against the entity budget
    };

    struct AttributeSpan {
        char* name;
        char* nameEnd;
        char* value;  // null when the attribute has no quoted value
        char* valueEnd;
        bool unquotedValue;  // this entry is the value text of the entry before it (name=value)
    };

    struct EntityTable {
        std::vector<XmlEntity>* entities;
        std::unordered_map<std::string_view, std::size_t> index;
        std::unordered_set<std::string_view> forwardReferences;  // referenced while undefined
        std::vector<bool> active;                                // being expanded right now
        char referenceChar;
    };

    char at(const char* p) const { return p < end_ ? *p : '\0'; }
    char* skipSpace(char* p) const {
        while (p < end_ && isXmlSpace(*p)) ++p;
        return p;
    }
    bool startsWith(const char* p, std::string_view s) const {
        return static_cast<std::size_t>(end_ - p) >= s.size() &&
               std::memcmp(p, s.data(), s.size()) == 0;
    }
    // A '>' is required at p: a real '>', or the end of the text when the byte cut off for the
    // terminating zero was '>'.
    bool closesAt(const char* p) const {
        return p < end_ ? *p == '>' : (p == end_ && last_ == '>');
    }
    // First place from `from` where `close` (ending in '>') stands; null when there is none.
    char* findClose(char* from, std::string_view close) const;
    char* past(char* p, std::size_t n) const { return std::min(p + n, end_); }
    char* findInText(char* from, char c) const { return findBefore(from, end_, c); }
    static char* findBefore(char* from, char* to, char c) {
        return static_cast<char*>(std::memchr(from, c, static_cast<std::size_t>(to - from)));
    }

    int lineAt(const char* p);
    void fail(const char* p, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void failAtLine(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void failVa(int line, const char* format, va_list args);

    char* markup(char* lt);
    char* startTag(char* lt);
    char* endTag(char* lt);
    char* comment(char* lt);
    char* cdataSection(char* lt);
    char* processingInstruction(char* lt);
    char* doctype(char* lt);
    char* internalSubset(char* p);
    char* declarationEnd(char* p) const;
    bool entityDeclaration(char* declaration, char* gt);
    bool attributeListDeclaration(char* declaration, char* gt);

    bool decode(char* from, char* to, Mode mode, Decoded& out);
    bool refersBack(EntityTable& table, std::string_view name, const char* value, bool& tooMuch);
    template <typename Visit>
    void forEachReference(const char* value, char referenceChar, Visit visit) const;
    const char* keep(Decoded& decoded);
    void appendChild(Frame& frame, XmlNode* child);
    void appendText(Frame& frame, Decoded& text);
    void finishText(Frame& frame);
    void closeElement();

    XmlDocument& doc_;
    char* begin_;
    char* end_;  // position of the terminating zero (the cut-off last byte)
    char last_;
    const char* lineScan_;
    int newlines_ = 0;
    int doctypeLine_ = 1;
    bool failed_ = false;
    bool rootOpened_ = false;
    bool rootClosed_ = false;
    std::vector<Frame> frames_;
    std::vector<AttributeSpan> spans_;
    std::vector<Source> sources_;
    std::size_t entityWork_ = 0;
    EntityTable general_;
    EntityTable parameter_;
    std::unordered_map<std::string, char> attributeTypes_;  // "element\0name" -> type
    std::unordered_map<std::string_view, std::size_t> instructionIndex_;
};

XmlReader::XmlReader(XmlDocument& document, char* text, std::size_t length)
    : doc_(document),
      begin_(text),
      end_(text + length - 1),
      last_(text[length - 1]),
      lineScan_(text),
      general_{&document.entities, {}, {}, {}, '&'},
      parameter_{&document.parameterEntities, {}, {}, {}, '%'} {
    *end_ = '\0';
    for (std::size_t i = 0; i < document.entities.size(); ++i)
        general_.index.emplace(document.entities[i].name, i);
    general_.active.assign(document.entities.size(), false);
    frames_.reserve(kMaxXmlDepth);
}

// Newlines are counted ahead of every change to the buffer (decoding moves text and cuts
// delimiters), so the count always sees the original bytes.
int XmlReader::lineAt(const char* p) {
    if (p > lineScan_) {
        newlines_ += static_cast<int>(std::count(lineScan_, p, '\n'));
        lineScan_ = p;
    }
    return 1 + newlines_;
}

void XmlReader::failVa(int line, const char* format, va_list args) {
    if (failed_) return;
    char message[sizeof doc_.error];
    std::vsnprintf(message, sizeof message, format, args);
    setError(doc_, line, message);
    failed_ = true;
}

void XmlReader::fail(const char* p, const char* format, ...) {
    va_list args;
    va_start(args, format);
    failVa(lineAt(p), format, args);
    va_end(args);
}

void XmlReader::failAtLine(int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    failVa(line, format, args);
    va_end(args);
}

char* XmlReader::findClose(char* from, std::string_view close) const {
    const std::size_t head = close.size() - 1;  // the bytes before the final '>'
    for (char* p = from; p + head <= end_; ++p) {
        if (std::memcmp(p, close.data(), head) == 0 && closesAt(p + head)) return p;
    }
    return nullptr;
}

void XmlReader::run() {
    char* lt = findInText(begin_, '<');
    if (!lt) {
        fail(end_, "root tag missing");
        return;
    }
    while (!failed_) {
        char* next = markup(lt);
        if (!next) break;
        lt = findInText(next, '<');
        if (!lt) lt = end_;
        if (lt > next && !frames_.empty()) {
            lineAt(lt);
            Decoded text;
            if (!decode(next, lt, Mode::Text, text)) {
                fail(next, "entity expansion too large");
                break;
            }
            appendText(frames_.back(), text);
        }
        if (lt >= end_) break;
    }
    if (!failed_) {
        if (!frames_.empty())
            fail(end_, "unclosed tag <%s>", frames_.back().node->name);
        else if (!rootOpened_)
            fail(end_, "root tag missing");
    }
    // Elements left open by an error keep the text they had.
    for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame) finishText(*frame);
}

// lt points at a '<' that may already have been overwritten by the zero that ends the text
// before it, so only the bytes after it are read.
char* XmlReader::markup(char* lt) {
    const char c = at(lt + 1);
    if (isNameStart(c)) return startTag(lt);
    if (c == '/') return endTag(lt);
    if (startsWith(lt + 1, "!--")) return comment(lt);
    if (startsWith(lt + 1, "![CDATA[")) return cdataSection(lt);
    if (startsWith(lt + 1, "!DOCTYPE")) return doctype(lt);
    if (c == '?') return processingInstruction(lt);
    fail(lt, "unexpected <");
    return nullptr;
}

// A start tag is read in two steps: first its extent and the spans of its parts, without
// changing anything, then the parts are cut and decoded. So an error leaves the buffer as it was.
char* XmlReader::startTag(char* lt) {
    if (rootClosed_) {
        fail(lt, "markup outside of root element");
        return nullptr;
    }
    if (frames_.size() >= static_cast<std::size_t>(kMaxXmlDepth)) {
        fail(lt, "elements nested too deeply");
        return nullptr;
    }
    char* const name = lt + 1;
    char* p = name;
    while (p < end_ && !isXmlSpace(*p) && *p != '/' && *p != '>') ++p;
    char* const nameEnd = p;

    spans_.clear();
    // Set after a name followed by '=' but no quoted value: the next entry is that name's value.
    bool valueFollows = false;
    for (;;) {
        p = skipSpace(p);
        if (p >= end_ || *p == '/' || *p == '>') break;
        AttributeSpan span{p, nullptr, nullptr, nullptr, valueFollows};
        while (p < end_ && !isXmlSpace(*p) && *p != '=' && *p != '/' && *p != '>') ++p;
        span.nameEnd = p;
        bool equals = false;
        while (p < end_ && (isXmlSpace(*p) || *p == '=')) {
            if (*p == '=') equals = true;
            ++p;
        }
        valueFollows = false;
        if (p < end_ && (*p == '"' || *p == '\'')) {
            char* close = findInText(p + 1, *p);
            if (!close) {
                fail(p, "missing %c", *p);
                return nullptr;
            }
            span.value = p + 1;
            span.valueEnd = close;
            // A text with a quoted value of its own (x=a="b") is a name, not x's value.
            span.unquotedValue = false;
            p = close + 1;
        } else {
            valueFollows = equals && !span.unquotedValue;
        }
        spans_.push_back(span);
    }
    const bool empty = p < end_ && *p == '/';
    if (!closesAt(empty ? p + 1 : p)) {
        fail(p, "missing >");
        return nullptr;
    }
    char* const after = past(p, empty ? 2 : 1);

    lineAt(after);
    *nameEnd = '\0';
    std::vector<Decoded> values(spans_.size());
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        AttributeSpan& span = spans_[i];
        *span.nameEnd = '\0';
        if (!span.value) continue;
        char type = ' ';
        if (!attributeTypes_.empty()) {
            std::string key(name);
            key.push_back('\0');
            key.append(span.name);
            if (auto found = attributeTypes_.find(key); found != attributeTypes_.end())
                type = found->second;
        }
        const Mode mode = type == ' ' ? Mode::AttributeCdata : Mode::AttributeOther;
        if (!decode(span.value, span.valueEnd, mode, values[i])) {
            fail(span.value, "entity expansion too large");
            return nullptr;
        }
    }

    char** list = kXmlEmptyAttributes;
    if (!spans_.empty()) {
        const std::size_t count = spans_.size();
        list = new char*[2 * count + 2];
        char* flags = new char[count + 1];
        for (std::size_t i = 0; i < count; ++i) {
            list[2 * i] = spans_[i].name;
            flags[i] = spans_[i].unquotedValue ? char(' ' | kXmlAttributeUnquotedValue) : ' ';
            if (!spans_[i].value) {
                list[2 * i + 1] = kXmlEmptyText;
            } else if (values[i].owned) {
                list[2 * i + 1] = values[i].owned.release();
                flags[i] = static_cast<char>(flags[i] | kXmlAttributeValueAllocated);
            } else {
                list[2 * i + 1] = values[i].text;
            }
        }
        list[2 * count] = nullptr;
        list[2 * count + 1] = flags;
        flags[count] = '\0';
    }

    XmlNode* node = rootOpened_ ? new XmlNode : &doc_;
    node->name = name;
    node->attributes = list;
    if (node != &doc_) appendChild(frames_.back(), node);
    if (!rootOpened_) {
        rootOpened_ = true;
        if (empty) rootClosed_ = true;
    }
    if (!empty) {
        frames_.emplace_back(node);
        doc_.current = node;
    }
    return after;
}

char* XmlReader::endTag(char* lt) {
    char* const name = lt + 2;
    char* p = name;
    while (p < end_ && !isXmlSpace(*p) && *p != '>') ++p;
    const std::string_view closing(name, static_cast<std::size_t>(p - name));
    if (frames_.empty() || closing != std::string_view(frames_.back().node->name)) {
        const int shown = static_cast<int>(std::min<std::size_t>(closing.size(), 127));
        fail(lt, "unexpected closing tag </%.*s>", shown, closing.data());
        return nullptr;
    }
    p = skipSpace(p);
    if (!closesAt(p)) {
        fail(p, "missing >");
        return nullptr;
    }
    closeElement();
    return past(p, 1);
}

void XmlReader::closeElement() {
    finishText(frames_.back());
    frames_.pop_back();
    if (frames_.empty()) {
        rootClosed_ = true;
        doc_.current = nullptr;
    } else {
        doc_.current = frames_.back().node;
    }
}

char* XmlReader::comment(char* lt) {
    char* close = findClose(lt + 4, "-->");
    if (!close) {
        fail(lt, "unclosed <!--");
        return nullptr;
    }
    return past(close, 3);
}

char* XmlReader::cdataSection(char* lt) {
    char* const content = lt + 9;
    char* close = findClose(content, "]]>");
    if (!close) {
        fail(lt, "unclosed <![CDATA[");
        return nullptr;
    }
    if (!frames_.empty()) {
        lineAt(close);
        Decoded text;
        decode(content, close, Mode::CdataSection, text);  // only shrinks; cannot fail
        appendText(frames_.back(), text);
    }
    return past(close, 3);
}

char* XmlReader::processingInstruction(char* lt) {
    char* const target = lt + 2;
    char* close = findClose(target, "?>");
    if (!close) {
        fail(lt, "unclosed <?");
        return nullptr;
    }
    char* p = target;
    while (p < close && !isXmlSpace(*p)) ++p;
    char* const targetEnd = p;
    char* const text = std::min(skipSpace(p), close);
    lineAt(close);
    const std::string_view body(text, static_cast<std::size_t>(close - text));
    *targetEnd = '\0';
    *close = '\0';
    if (std::strcmp(target, "xml") == 0) {
        if (const auto at = body.find("standalone"); at != std::string_view::npos) {
            std::size_t v = at + 10;
            while (v < body.size() && (isXmlSpace(body[v]) || body[v] == '=')) ++v;
            if (v < body.size() && (body[v] == '"' || body[v] == '\'')) ++v;
            if (body.substr(v).starts_with("yes")) doc_.standalone = true;
        }
        return past(close, 2);
    }
    auto [found, fresh] = instructionIndex_.try_emplace(target, doc_.processingInstructions.size());
    if (fresh) doc_.processingInstructions.push_back({target, {}});
    doc_.processingInstructions[found->second].texts.push_back(text);
    return past(close, 2);
}

char* XmlReader::doctype(char* lt) {
    // The name and an external identifier come first; their quoted texts may hold '>' or '['.
    doctypeLine_ = lineAt(lt);  // the subset is changed in place before its end is known
    char* p = lt + 9;
    for (;;) {
        if (p >= end_) {
            if (last_ == '>') return end_;
            fail(lt, "unclosed <!DOCTYPE");
            return nullptr;
        }
        if (*p == '"' || *p == '\'') {
            char* close = findInText(p + 1, *p);
            if (!close) {
                fail(lt, "unclosed <!DOCTYPE");
                return nullptr;
            }
            p = close + 1;
            continue;
        }
        if (*p == '>') return p + 1;
        if (*p == '[') break;
        ++p;
    }
    p = internalSubset(p + 1);
    if (!p) return nullptr;
    p = skipSpace(p + 1);
    if (!closesAt(p)) {
        failAtLine(doctypeLine_, "unclosed <!DOCTYPE");
        return nullptr;
    }
    return past(p, 1);
}

// The '>' that ends a markup declaration, skipping quoted texts; null when there is none.
char* XmlReader::declarationEnd(char* p) const {
    while (p < end_) {
        if (*p == '>') return p;
        if (*p == '"' || *p == '\'') {
            p = findInText(p + 1, *p);
            if (!p) return nullptr;
        }
        ++p;
    }
    return nullptr;
}

// Walks the internal subset from p (just after '['); returns the position of its ']'.
char* XmlReader::internalSubset(char* p) {
    // A reference to an external parameter entity may declare anything, so what follows it is
    // not trusted unless the document says it stands alone.
    bool process = true;
    for (;;) {
        p = skipSpace(p);
        if (p >= end_) break;
        if (*p == ']') return p;
        if (startsWith(p, "<!--") || startsWith(p, "<?")) {
            const bool isComment = p[1] == '!';
            char* close = findClose(p + 2, isComment ? "-->" : "?>");
            if (!close) break;
            p = past(close, isComment ? 3 : 2);
            continue;
        }
        if (startsWith(p, "<!")) {
            const bool attributeList = startsWith(p, "<!ATTLIST");
            char* gt = declarationEnd(p + 2);
            if (!gt) {
                if (attributeList)
                    fail(p, "unclosed <!ATTLIST");
                else
                    failAtLine(doctypeLine_, "unclosed <!DOCTYPE");
                return nullptr;
            }
            if (process && startsWith(p, "<!ENTITY") && isXmlSpace(p[8])) {
                if (!entityDeclaration(p, gt)) return nullptr;
            } else if (process && attributeList) {
                if (!attributeListDeclaration(p, gt)) return nullptr;
            }
            p = gt + 1;
            continue;
        }
        if (*p == '%' && !doc_.standalone) process = false;
        ++p;
    }
    failAtLine(doctypeLine_, "unclosed <!DOCTYPE");
    return nullptr;
}

bool XmlReader::entityDeclaration(char* declaration, char* gt) {
    char* p = skipSpace(declaration + 8);
    EntityTable* table = &general_;
    if (p < gt && *p == '%' && p + 1 < gt && isXmlSpace(p[1])) {
        table = &parameter_;
        p = skipSpace(p + 1);
    }
    char* const name = p;
    while (p < gt && !isXmlSpace(*p)) ++p;
    char* const nameEnd = p;
    p = skipSpace(p);
    // A declaration without a name, or of an external entity (SYSTEM / PUBLIC), defines nothing.
    if (nameEnd == name || p >= gt || (*p != '"' && *p != '\'')) return true;
    char* const value = p + 1;
    char* const valueEnd = findBefore(value, gt, *p);
    if (!valueEnd) return true;  // quotes that do not pair up inside the declaration

    const int line = lineAt(declaration);
    lineAt(gt);
    *nameEnd = '\0';
    Decoded decoded;
    if (!decode(value, valueEnd, Mode::EntityValue, decoded)) {
        failAtLine(line, "entity expansion too large");
        return false;
    }
    const std::string_view key(name);
    if (table->index.contains(key)) return true;  // the first declaration is binding
    bool tooMuch = false;
    if (refersBack(*table, key, decoded.text, tooMuch)) {
        if (tooMuch)
            failAtLine(line, "entity expansion too large");
        else
            failAtLine(line, "circular entity declaration &%s", name);
        return false;
    }
    const char* stored = keep(decoded);
    forEachReference(stored, table->referenceChar, [&](std::string_view reference) {
        if (!table->index.contains(reference)) table->forwardReferences.insert(reference);
        return false;
    });
    table->index.emplace(key, table->entities->size());
    table->entities->push_back({name, stored});
    table->active.push_back(false);
    return true;
}

// Calls visit(name) for every "&name;" (or "%name;") in value, until visit returns true.
template <typename Visit>
void XmlReader::forEachReference(const char* value, char referenceChar, Visit visit) const {
    for (const char* p = std::strchr(value, referenceChar); p; p = std::strchr(p, referenceChar)) {
        const char* name = ++p;
        while (isReferenceNameChar(*p)) ++p;
        if (*p != ';' || p == name || *name == '#') continue;
        if (visit(std::string_view(name, static_cast<std::size_t>(p - name)))) return;
    }
}

// Whether a new entity `name` with this value would reach itself through the references of the
// entities declared so far. Those form no cycle, so one can only close through `name` itself:
// either directly or through a value that referred to `name` before it was declared.
bool XmlReader::refersBack(EntityTable& table, std::string_view name, const char* value,
                           bool& tooMuch) {
    const bool forward = table.forwardReferences.contains(name);
    std::vector<bool> seen(table.entities->size(), false);
    std::vector<const char*> pending{value};
    bool found = false;
    while (!pending.empty() && !found) {
        const char* text = pending.back();
        pending.pop_back();
        entityWork_ += std::strlen(text) + 1;
        if (entityWork_ > kMaxXmlEntityWork) {
            tooMuch = true;
            return true;
        }
        forEachReference(text, table.referenceChar, [&](std::string_view reference) {
            if (reference == name) return found = true;
            if (!forward) return false;
            if (auto it = table.index.find(reference);
                it != table.index.end() && !seen[it->second]) {
                seen[it->second] = true;
                pending.push_back((*table.entities)[it->second].value);
            }
            return false;
        });
    }
    return found;
}

bool XmlReader::attributeListDeclaration(char* declaration, char* gt) {
    struct Definition {
        char* name;
        char* nameEnd;
        char type;
        bool store;
        char* value;  // null for #REQUIRED / #IMPLIED
        char* valueEnd;
    };
    char* p = skipSpace(declaration + 9);
    if (p >= gt) {
        fail(declaration, "unclosed <!ATTLIST");
        return false;
    }
    char* const element = p;
    while (p < gt && !isXmlSpace(*p)) ++p;
    char* const elementEnd = p;
    std::vector<Definition> definitions;
    const auto malformed = [&] {
        fail(declaration, "malformed <!ATTLIST");
        return false;
    };
    for (;;) {
        p = skipSpace(p);
        if (p >= gt) break;
        Definition d{p, nullptr, '*', false, nullptr, nullptr};
        while (p < gt && !isXmlSpace(*p)) ++p;
        d.nameEnd = p;
        p = skipSpace(p);
        if (p >= gt) return malformed();
        if (startsWith(p, "NOTATION")) {
            p = skipSpace(p + 8);
            if (p >= gt || *p != '(') return malformed();
        }
        if (*p == '(') {  // enumeration: not kept, the attribute is simply not CDATA
            p = findBefore(p, gt, ')');
            if (!p) return malformed();
            ++p;
        } else {
            char* const type = p;
            while (p < gt && !isXmlSpace(*p)) ++p;
            if (std::string_view(type, static_cast<std::size_t>(p - type)) == "CDATA") d.type = ' ';
        }
        p = skipSpace(p);
        if (p >= gt) return malformed();
        if (startsWith(p, "#FIXED")) {
            p = skipSpace(p + 6);
            if (p >= gt) return malformed();
        }
        if (*p == '"' || *p == '\'') {
            d.value = p + 1;
            d.valueEnd = findBefore(d.value, gt, *p);
            if (!d.valueEnd) return malformed();
            d.store = true;
            p = d.valueEnd + 1;
        } else if (startsWith(p, "#REQUIRED") || startsWith(p, "#IMPLIED")) {
            d.store = d.type != ' ';
            p += p[1] == 'R' ? 9 : 8;
        } else {
            return malformed();
        }
        definitions.push_back(d);
    }

    const int line = lineAt(declaration);
    lineAt(gt);
    *elementEnd = '\0';
    for (Definition& d : definitions) {
        *d.nameEnd = '\0';
        if (!d.store) continue;
        const char* value = nullptr;
        if (d.value) {
            Decoded decoded;
            const Mode mode = d.type == ' ' ? Mode::AttributeCdata : Mode::AttributeOther;
            if (!decode(d.value, d.valueEnd, mode, decoded)) {
                failAtLine(line, "entity expansion too large");
                return false;
            }
            value = keep(decoded);
        }
        std::string key(element);
        key.push_back('\0');
        key.append(d.name);
        if (attributeTypes_.try_emplace(std::move(key), d.type).second)
            doc_.attributeDefaults.push_back({element, d.name, value, d.type});
    }
    return true;
}

const char* XmlReader::keep(Decoded& decoded) {
    if (!decoded.owned) return decoded.text;
    doc_.ownedTexts.push_back(std::move(decoded.owned));
    return doc_.ownedTexts.back().get();
}

// Decodes [from, to) of the buffer; the result ends with a zero byte. It is written in place
// while it is no longer than what has been read, and moves to an allocation only when entity
// replacement texts make it outgrow its span. Replacement texts are read from a stack of
// sources, never by recursion; an entity already being expanded is left as written, and the
// bytes read from declared entities are charged to the document's budget. Returns false when
// the budget runs out.
bool XmlReader::decode(char* from, char* to, Mode mode, Decoded& out) {
    const bool attribute = mode == Mode::AttributeCdata || mode == Mode::AttributeOther;
    sources_.clear();
    sources_.push_back({from, to, EntityKind::General, 0, false});
    char* w = from;
    std::string grown;
    bool isGrown = false;
    const auto length = [&] { return isGrown ? grown.size() : static_cast<std::size_t>(w - from); };
    const auto lastOut = [&] { return isGrown ? grown.back() : w[-1]; };
    const auto put = [&](char c) {
        if (!isGrown) {
            if (w < sources_.front().p) {
                *w++ = c;
                return;
            }
            grown.assign(from, w);
            isGrown = true;
        }
        grown.push_back(c);
    };
    const auto putRun = [&](const char* s, std::size_t n) {
        if (!isGrown) {
            if (w + n <= sources_.front().p) {
                std::memmove(w, s, n);
                w += n;
                return;
            }
            grown.assign(from, w);
            isGrown = true;
        }
        grown.append(s, n);
    };
    // Bytes that are copied as they stand, whatever precedes them.
    const auto plain = [&](char c) {
        if (c == '\r') return false;
        if (c == '&') return mode == Mode::CdataSection;
        if (c == '%') return mode != Mode::EntityValue;
        return !(attribute && isXmlSpace(c));
    };
    const auto emit = [&](char c, bool literal) {
        if (attribute && literal && isXmlSpace(c)) c = ' ';
        if (mode == Mode::AttributeOther && c == ' ' && (length() == 0 || lastOut() == ' ')) return;
        put(c);
    };
    const auto release = [&] {
        for (std::size_t i = 1; i < sources_.size(); ++i) {
            EntityTable& table = sources_[i].kind == EntityKind::General ? general_ : parameter_;
            table.active[sources_[i].entity] = false;
        }
        sources_.clear();
    };

    while (!sources_.empty()) {
        Source& source = sources_.back();
        if (source.p >= source.end) {
            if (sources_.size() > 1) {
                EntityTable& table = source.kind == EntityKind::General ? general_ : parameter_;
                table.active[source.entity] = false;
            }
            sources_.pop_back();
            continue;
        }
        const char* run = source.p;
        while (run < source.end && plain(*run)) ++run;
        const auto consumed = static_cast<std::size_t>(run - source.p) + (run < source.end ? 1 : 0);
        if (source.counted && (entityWork_ += consumed) > kMaxXmlEntityWork) {
            release();
            return false;
        }
        if (run > source.p) {
            const char* s = source.p;
            source.p = run;
            putRun(s, static_cast<std::size_t>(run - s));
            if (run == source.end) continue;
        }
        char c = *source.p++;
        if (c == '\r') {
            if (source.p < source.end && *source.p == '\n') ++source.p;
            c = '\n';
        }
        const bool general = c == '&' && mode != Mode::CdataSection;
        const bool parameter = c == '%' && mode == Mode::EntityValue;
        if (!general && !parameter) {
            emit(c, true);
            continue;
        }
        if (general && source.p < source.end && *source.p == '#') {
            char32_t cp = 0;
            if (const char* after = readCharacterReference(source.p + 1, source.end, cp)) {
                source.p = after;
                char bytes[4];
                const std::size_t n = platform::encodeUtf8(cp, bytes);
                for (std::size_t i = 0; i < n; ++i) emit(bytes[i], false);
                continue;
            }
            emit(c, true);
            continue;
        }
        // General references inside an entity value are kept; they expand where it is used.
        if (general && mode == Mode::EntityValue) {
            emit(c, true);
            continue;
        }
        EntityTable& table = general ? general_ : parameter_;
        const char* name = source.p;
        const char* p = name;
        while (p < source.end && isReferenceNameChar(*p)) ++p;
        if (p == name || p >= source.end || *p != ';') {
            emit(c, true);
            continue;
        }
        const auto found =
            table.index.find(std::string_view(name, static_cast<std::size_t>(p - name)));
        if (found == table.index.end() || table.active[found->second]) {
            emit(c, true);
            continue;
        }
        source.p = p + 1;
        const std::size_t index = found->second;
        const char* value = (*table.entities)[index].value;
        const bool counted = general ? index >= kPredefinedEntityCount : true;
        if (counted && ++entityWork_ > kMaxXmlEntityWork) {
            release();
            return false;
        }
        table.active[index] = true;
        sources_.push_back({value, value + std::strlen(value),
                            general ? EntityKind::General : EntityKind::Parameter, index, counted});
    }

    if (mode == Mode::AttributeOther && length() > 0 && lastOut() == ' ') {
        if (isGrown)
            grown.pop_back();
        else
            --w;
    }
    if (!isGrown) {
        *w = '\0';
        out.text = from;
        out.length = static_cast<std::size_t>(w - from);
        return true;
    }
    out.length = grown.size();
    if (out.length <= static_cast<std::size_t>(to - from)) {
        std::memcpy(from, grown.data(), out.length);
        from[out.length] = '\0';
        out.text = from;
        return true;
    }
    out.owned.reset(new char[out.length + 1]);
    std::memcpy(out.owned.get(), grown.data(), out.length);
    out.owned[out.length] = '\0';
    out.text = out.owned.get();
    return true;
}

void XmlReader::appendChild(Frame& frame, XmlNode* child) {
    XmlNode* parent = frame.node;
    child->parent = parent;
    child->textOffset = frame.textLength;
    if (frame.lastChild)
        frame.lastChild->nextInOrder = child;
    else
        parent->firstChild = child;
    frame.lastChild = child;
    auto [group, fresh] = frame.lastOfName.try_emplace(std::string_view(child->name), child);
    if (fresh) {
        if (frame.lastGroupHead) frame.lastGroupHead->nextNameGroup = child;
        frame.lastGroupHead = child;
    } else {
        group->second->nextSameName = child;
        group->second = child;
    }
}

// Text is gathered per open element and joined once when the element closes, so that many
// segments cost linear time.
void XmlReader::appendText(Frame& frame, Decoded& text) {
    if (text.length == 0) return;
    if (frame.textLength == 0) {
        frame.firstText = text.text;
        frame.firstOwned = std::move(text.owned);
    } else {
        if (!frame.isJoined) {
            frame.joined.assign(frame.firstText, frame.textLength);
            frame.firstOwned.reset();
            frame.isJoined = true;
        }
        frame.joined.append(text.text, text.length);
    }
    frame.textLength += text.length;
}

void XmlReader::finishText(Frame& frame) {
    XmlNode* node = frame.node;
    if (frame.isJoined) {
        char* text = new char[frame.joined.size() + 1];
        std::memcpy(text, frame.joined.data(), frame.joined.size() + 1);
        node->text = text;
        node->flags |= kXmlTextAllocated;
    } else if (frame.firstOwned) {
        node->text = frame.firstOwned.release();
        node->flags |= kXmlTextAllocated;
    } else if (frame.textLength > 0) {
        node->text = frame.firstText;
    }
}

}  // namespace

XmlDocument* parseXmlText(char* text, std::size_t length) {
    auto* document = new XmlDocument;
    document->flags = kXmlDocumentRoot;
    addPredefinedEntities(*document);
    if (!text || length == 0) {
        setError(*document, 1, "root tag missing");
        return document;
    }
    const auto first = static_cast<unsigned char>(text[0]);
    if (first == 0xFE || first == 0xFF) {
        const std::string utf8 = utf16ToUtf8(reinterpret_cast<const unsigned char*>(text), length);
        if (utf8.empty()) {
            setError(*document, 1, "root tag missing");
            return document;
        }
        document->utf16Copy.reset(new char[utf8.size()]);
        std::memcpy(document->utf16Copy.get(), utf8.data(), utf8.size());
        text = document->utf16Copy.get();
        length = utf8.size();
    }
    document->textStart = text;
    document->textEnd = text + length;
    XmlReader(*document, text, length).run();
    return document;
}

void freeXmlTree(XmlDocument* document) {
    if (!document) return;
    // Iterative, children before their following siblings: a deep tree cannot exhaust the stack.
    XmlNode* node = document->firstChild;
    while (node) {
        if (XmlNode* child = node->firstChild) {
            node->firstChild = nullptr;
            node = child;
            continue;
        }
        XmlNode* next = node->nextInOrder ? node->nextInOrder : node->parent;
        freeNodeData(node);
        delete node;
        node = next == document ? nullptr : next;
    }
    freeNodeData(document);
    delete document;
}

XmlDocument* newXmlDocument(const char* name) {
    auto* document = new XmlDocument;
    document->flags = kXmlDocumentRoot;
    document->name = name;
    addPredefinedEntities(*document);
    return document;
}

XmlNode* addXmlChild(XmlNode* parent, const char* name, std::size_t offset) {
    if (!parent || !name) return nullptr;
    auto* node = new XmlNode;
    node->name = name;
    return insertXmlNode(node, parent, offset);
}

XmlNode* insertXmlNode(XmlNode* node, XmlNode* parent, std::size_t offset) {
    if (!node || !parent || !node->name || node->parent || (node->flags & kXmlDocumentRoot))
        return nullptr;
    for (const XmlNode* up = parent; up; up = up->parent)
        if (up == node) return nullptr;
    node->parent = parent;
    node->textOffset = offset;
    node->nextInOrder = node->nextSameName = node->nextNameGroup = nullptr;

    // The name groups hang off the first child; take the chain before the order changes.
    XmlNode* groups = parent->firstChild;

    // Document order: after every child at the same or an earlier offset.
    XmlNode** slot = &parent->firstChild;
    while (*slot && (*slot)->textOffset <= offset) slot = &(*slot)->nextInOrder;
    node->nextInOrder = *slot;
    *slot = node;

    // Within its name group by the same rule. A node that becomes the group's first node takes
    // the group's place in the chain of groups, which is kept in the order of the groups' first
    // nodes, so the chain still starts at the first child.
    XmlNode** group = &groups;
    while (*group && std::strcmp((*group)->name, node->name) != 0) group = &(*group)->nextNameGroup;
    if (XmlNode* head = *group) {
        if (head->textOffset <= offset) {
            XmlNode* member = head;
            while (member->nextSameName && member->nextSameName->textOffset <= offset)
                member = member->nextSameName;
            node->nextSameName = member->nextSameName;
            member->nextSameName = node;
            return node;
        }
        *group = head->nextNameGroup;
        head->nextNameGroup = nullptr;
        node->nextSameName = head;
    }
    group = &groups;
    while (*group && (*group)->textOffset <= offset) group = &(*group)->nextNameGroup;
    node->nextNameGroup = *group;
    *group = node;
    return node;
}

XmlNode* setXmlTextAllocated(XmlNode* node) {
    if (node) node->flags |= kXmlTextAllocated;
    return node;
}

namespace {

bool sameNameIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const auto x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(x) != lower(y)) return false;
        if (!x) return true;
    }
}

// The entry at `index` of the list (its name) holds the unquoted value of the entry before it.
bool isUnquotedValueEntry(char* const* attributes, const char* flags, std::size_t count,
                          std::size_t index) {
    if (index >= count) return false;
    if (flags) return (static_cast<unsigned char>(flags[index]) & kXmlAttributeUnquotedValue) != 0;
    // A list without flags: an empty value followed by an empty value reads as a pair.
    return attributes[2 * (index - 1) + 1] && !attributes[2 * (index - 1) + 1][0] &&
           attributes[2 * index + 1] && !attributes[2 * index + 1][0];
}

}  // namespace

const char* findXmlAttribute(char* const* attributes, const char* name) {
    if (!attributes || !name) return nullptr;
    std::size_t count = 0;
    while (attributes[2 * count]) ++count;
    const char* flags = attributes[2 * count + 1];
    // A flag string that does not cover every entry cannot be trusted for any of them.
    if (flags && std::strlen(flags) != count) flags = nullptr;
    for (std::size_t i = 0; i < count;) {
        const bool paired = isUnquotedValueEntry(attributes, flags, count, i + 1);
        if (sameNameIgnoringCase(attributes[2 * i], name)) {
            if (paired) return attributes[2 * (i + 1)];
            return attributes[2 * i + 1] ? attributes[2 * i + 1] : kXmlEmptyText;
        }
        i += paired ? 2 : 1;
    }
    return nullptr;
}

bool hasXmlAttribute(char* const* attributes, const char* name) {
    return findXmlAttribute(attributes, name) != nullptr;
}
