#pragma once
// A small in-place XML reader for the user-interface layout resource.
//
// parseXmlText cuts a writable buffer into names, attribute values and text with zero bytes and
// builds a tree of XmlNode records whose text pointers point into that buffer. Only decoded
// values that grew (entity expansion), joined element text and the UTF-8 copy of a UTF-16 input
// are allocated; the tree knows which and frees them in freeXmlTree. The buffer must therefore
// outlive the tree.
//
// The reader accepts a practical subset of XML 1.0, including a document type declaration with
// an internal subset (entities, attribute-list defaults). It stops at the first error, keeps that
// error as a text in the document and returns everything it built until then. It never throws
// (apart from running out of memory) and never prints.

#include <cstddef>
#include <memory>
#include <vector>

// Shared by every node without text / without attributes; never freed, never written.
extern char kXmlEmptyText[];
extern char* kXmlEmptyAttributes[];

// XmlNode::flags
constexpr unsigned kXmlTextAllocated =
    0x40;  // text was allocated (new[]) and is freed with the tree
constexpr unsigned kXmlDocumentRoot = 0x01;  // the node is an XmlDocument

// Per-attribute flag characters after the list's terminating null (a space when both texts
// point into the buffer).
constexpr unsigned char kXmlAttributeNameAllocated = 0x80;
constexpr unsigned char kXmlAttributeValueAllocated = 0x40;
// The entry is the unquoted value text of the entry before it (name=value), not a name of its
// own. Lets readers tell `a="" b=5` and `flag x=5` from pairs without guessing from empty values.
constexpr unsigned char kXmlAttributeUnquotedValue = 0x10;

// Elements nested deeper than this end the parse with an error, so that nothing that walks the
// tree recursively (the view builder) can be driven into a stack overflow.
constexpr int kMaxXmlDepth = 256;

// Bytes that user-declared entities may produce, summed over the whole document (expansions and
// the circularity checks of declarations). Exceeding it ends the parse with an error instead of
// letting nested entities multiply into gigabytes.
constexpr std::size_t kMaxXmlEntityWork = std::size_t{1} << 20;

// One element.
struct XmlNode {
    const char* name = nullptr;  // null only for a document whose root element was never read
    // name0, value0, name1, value1, ..., nullptr, then a flag string with one character per
    // attribute. An attribute written bare or with an unquoted value gets the empty value, and
    // an unquoted value text becomes an entry of its own: x=0 gives ("x", "") then ("0", ""),
    // the second marked kXmlAttributeUnquotedValue.
    char** attributes = kXmlEmptyAttributes;
    const char* text = kXmlEmptyText;  // character content, decoded; all segments joined
    std::size_t textOffset = 0;        // length of the parent's text when this element opened
    XmlNode* nextSameName = nullptr;   // next child of the parent with the same name
    XmlNode* nextNameGroup = nullptr;  // on the first node of a name: first node of the next name
    XmlNode* nextInOrder = nullptr;    // next child of the parent in document order
    XmlNode* firstChild = nullptr;     // first child in document order (also the first name group)
    XmlNode* parent = nullptr;
    unsigned flags = 0;
};

struct XmlEntity {
    const char* name;
    const char* value;  // replacement text, zero-terminated
};

// An attribute-list default: a default value (null for #REQUIRED / #IMPLIED of a non-CDATA
// type) and the declared type: ' ' for CDATA, '*' for any other type.
struct XmlAttributeDefault {
    const char* element;
    const char* name;
    const char* value;
    char type;
};

struct XmlProcessingInstruction {
    const char* target;
    std::vector<const char*> texts;  // in document order
};

// The root element together with what belongs to the whole document.
struct XmlDocument : XmlNode {
    XmlNode* current = nullptr;  // innermost open element while parsing (null once the root closed)
    std::vector<XmlEntity> entities;           // general entities; the five predefined ones first
    std::vector<XmlEntity> parameterEntities;  // % entities of the internal subset
    std::vector<XmlAttributeDefault> attributeDefaults;
    std::vector<XmlProcessingInstruction> processingInstructions;  // except the xml declaration
    bool standalone = false;
    const char* textStart = nullptr;  // the text that was parsed (the UTF-8 copy for UTF-16 input)
    const char* textEnd = nullptr;
    std::unique_ptr<char[]> utf16Copy;  // UTF-8 conversion of a UTF-16 input
    // "[error near line %d]: <message>", cut to fit; empty when the whole text was read.
    char error[128] = {};

    // Storage of entity values and attribute defaults that grew while being decoded.
    std::vector<std::unique_ptr<char[]>> ownedTexts;
};

// Parses `length` bytes of the writable buffer `text` (the buffer is changed in place and must
// outlive the document). Always returns a document; check its error text.
XmlDocument* parseXmlText(char* text, std::size_t length);

// Frees the tree: every node, allocated texts and attribute lists, and the document's tables.
// The parsed buffer itself is not freed. A null document is ignored.
void freeXmlTree(XmlDocument* document);

// An empty document whose root element is `name` (not copied), with the predefined entities.
XmlDocument* newXmlDocument(const char* name);

// A new empty child named `name` (not copied) at `offset` in the parent's text, linked into the
// three child chains. Null when parent is null.
XmlNode* addXmlChild(XmlNode* parent, const char* name, std::size_t offset);

// Links a node (allocated with new, not part of any tree) under parent at `offset`; the tree
// owns it from then on. Refuses (null) a document, a node that already has a parent, and a
// parent inside the node's own subtree.
XmlNode* insertXmlNode(XmlNode* node, XmlNode* parent, std::size_t offset);

// Marks the node's text as allocated with new[], so that freeXmlTree frees it.
XmlNode* setXmlTextAllocated(XmlNode* node);

// The value of attribute `name` (ASCII case ignored) in a node's attribute list: the quoted
// value, the text after '=' of an unquoted pair, or the empty value of a bare name. Null when the
// list holds no such name. Unquoted value entries are never taken for names. A list without a
// flag string (made by hand) pairs an empty value with a following empty value instead.
const char* findXmlAttribute(char* const* attributes, const char* name);
// Whether the list holds the name, compared and stepped over as findXmlAttribute does.
bool hasXmlAttribute(char* const* attributes, const char* name);

struct XmlTreeDeleter {
    void operator()(XmlDocument* document) const { freeXmlTree(document); }
};
using XmlDocumentPtr = std::unique_ptr<XmlDocument, XmlTreeDeleter>;
