/*
 * These tests feed short XML texts to the parser, compare the resulting tree and error text with
 * literals, and then build trees by hand through the node functions. Most parser tests go through
 * one path: parse copies the input into a heap buffer, the parser fills a document whose strings
 * may point into that buffer, and dump flattens the tree to one line for comparison. The
 * structural check from the helper header runs on failed documents too, since a failed parse still
 * returns a document holding what was built before the error. An empty error string means success.
 * Later tests look at what dump leaves out, such as flag bytes, ownership, recorded defaults and
 * name groups.
 */
#include "editor/XmlParser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/editor/XmlTreeCheck.h"

namespace {

// The parser cuts its input in place, so each case gets its own buffer of exactly the input's
// size (AddressSanitizer then catches any read past the end).
struct Parsed {
    // Must stay declared before doc: members are destroyed in reverse order, so the document goes
    // first, while the characters it points at still exist.
    std::unique_ptr<char[]> buffer;
    XmlDocumentPtr doc;
};

// The text is copied, so a caller may pass a temporary string. The parser can then write into the
// copy without touching a literal.
Parsed parse(std::string_view text) {
    Parsed p;
    // The array gets no terminating zero, so the length passed along is the parser's only sign of
    // where the input ends. For an empty input this is still a valid, non-null pointer to zero
    // bytes.
    p.buffer.reset(new char[text.size()]);
    if (!text.empty()) std::memcpy(p.buffer.get(), text.data(), text.size());
    p.doc.reset(parseXmlText(p.buffer.get(), text.size()));
    // Returning hands over the unique_ptr without moving the heap array, so pointers from the
    // document into the buffer stay valid.
    return p;
}

// A newline comes out as a backslash and an 'n', which keeps each dump on one line. Other
// characters, tabs included, pass through unchanged.
std::string shown(const char* text) {
    std::string out;
    for (const char* c = text; *c; ++c) out += *c == '\n' ? std::string("\\n") : std::string(1, *c);
    return out;
}

// name@offset[name="value" ...]'text'{children}; the offset only when not 0.
std::string dump(const XmlNode* node) {
    // A document whose root was never built has no name and gives an empty dump, which is what the
    // error cases with an empty tree expect.
    if (!node || !node->name) return "";
    std::string out = node->name;
    if (node->textOffset) out += "@" + std::to_string(node->textOffset);
    // The list pointer itself is read unchecked, so a node without attributes must still have a
    // list whose first name is null. The loop below relies on names and values alternating up to
    // that null name.
    if (node->attributes[0]) {
        out += "[";
        for (char** a = node->attributes; *a; a += 2) {
            if (a != node->attributes) out += " ";
            out += std::string(a[0]) + "=\"" + shown(a[1]) + "\"";
        }
        out += "]";
    }
    // The text is printed once, ahead of the children, even where children split it in the source.
    // Their offsets tell where each one stood.
    if (*node->text) out += "'" + shown(node->text) + "'";
    if (node->firstChild) {
        out += "{";
        // Follows document order, not the chain of name groups. The call inside recurses once per
        // level, so dump suits shallow trees only.
        for (const XmlNode* c = node->firstChild; c; c = c->nextInOrder) {
            if (c != node->firstChild) out += " ";
            out += dump(c);
        }
        out += "}";
    }
    return out;
}

struct Case {
    const char* what;
    std::string_view input;
    const char* tree;   // dump of what was built
    const char* error;  // the document's error text
};

// The trace adds the case's description to a failure message. The checks are non-fatal, so one
// failing case does not hide the next.
void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Parsed p = parse(c.input);
        EXPECT_EQ(dump(p.doc.get()), c.tree);
        EXPECT_STREQ(p.doc->error, c.error);
        EXPECT_EQ(xmltest::checkXmlTree(*p.doc), "");
    }
}

TEST(XmlParser, AttributeFormsTheLayoutReadersDependOn) {
    // An unquoted value shows up in the dump as a separate entry with an empty value, so x=0 gives
    // x="" 0="". Literal tabs and newlines in a value become spaces, with \r\n counting as one,
    // while a newline written as &#10; survives. References are decoded once: &amp;lt; ends as
    // &lt; and not as '<'. An unknown reference stays as written.
    expectCases({
        {"unquoted values become entries of their own", "<ui x=0 width=1184 tag=kGUIFrame/>",
         R"(ui[x="" 0="" width="" 1184="" tag="" kGUIFrame=""])", ""},
        {"double, single, unquoted and bare", "<a q=\"0\" s='0' u=0 dualcolour/>",
         R"(a[q="0" s="0" u="" 0="" dualcolour=""])", ""},
        {"empty quoted value before an unquoted one", "<a e=\"\" x=5/>", R"(a[e="" x="" 5=""])",
         ""},
        {"blanks around the equals sign", "<a x = \"1\" y= 2 z =3 />",
         R"(a[x="1" y="" 2="" z="" 3=""])", ""},
        {"names keep their case", "<a WIDTH=7></a>", R"(a[WIDTH="" 7=""])", ""},
        {"no blank needed after a quoted value", "<a v=\"1\"w='2'/>", R"(a[v="1" w="2"])", ""},
        {"white space in values becomes spaces", "<a v=\"a\tb\nc\r\nd\"/>", R"(a[v="a b c d"])",
         ""},
        {"references in values",
         "<a v=\"&lt;b&gt;\" w=\"&#65;&#x263A;\" u=\"&nope;\" t=\"&amp;lt;\" r=\"&#10;\"/>",
         "a[v=\"<b>\" w=\"A\xE2\x98\xBA\" u=\"&nope;\" t=\"&lt;\" r=\"\\n\"]", ""},
        {"a '>' inside a quoted value", "<a v=\"x>y\"/>", R"(a[v="x>y"])", ""},
    });
}

// Which entries the parser marks as the unquoted value of the entry before them, and what the
// attribute lookup reads from that. Quoted values, bare names and unquoted pairs mix in every
// order the layouts write them.
TEST(XmlParser, UnquotedValuesAreMarkedAndLookupPairsByTheMark) {
    struct Lookup {
        const char* name;
        const char* value;  // null: absent
    };
    // Each row checks the same parse twice: first the raw mark of each entry, then what a lookup
    // makes of those marks.
    struct Row {
        const char* what;
        std::string_view input;
        const char* marks;  // per entry: 'v' marked as an unquoted value, '.' not
        std::vector<Lookup> lookups;
    };
    // The marks settle cases the strings alone cannot. For x=y y=2 the entries are x, y, y, 2 with
    // marks ".v.v", so looking up y has to skip the first y, which is x's value, and return "2".
    // For x=b="c" the entry b has a quoted value of its own, so it stays a name and x reads as
    // empty.
    const Row rows[] = {
        {"unquoted, double and single quoted",
         "<a x=0 y=\"0\" z='0'/>",
         ".v..",
         {{"x", "0"}, {"y", "0"}, {"z", "0"}, {"0", nullptr}}},
        {"names compare without regard to case",
         "<a WIDTH=7 Height='3'/>",
         ".v.",
         {{"width", "7"}, {"height", "3"}, {"WiDtH", "7"}}},
        {"empty quoted value then an unquoted pair",
         "<a a=\"\" b=5/>",
         "..v",
         {{"a", ""}, {"b", "5"}, {"5", nullptr}}},
        {"bare flag before pairs",
         "<a flag x=5 y=6/>",
         "..v.v",
         {{"flag", ""}, {"x", "5"}, {"y", "6"}, {"5", nullptr}, {"6", nullptr}}},
        {"bare flags after pairs",
         "<a x=5 dualcolour hide/>",
         ".v..",
         {{"x", "5"}, {"dualcolour", ""}, {"hide", ""}}},
        {"blanks around the equals sign",
         "<a x = 1 y= 2 z =3 w/>",
         ".v.v.v.",
         {{"x", "1"}, {"y", "2"}, {"z", "3"}, {"w", ""}}},
        {"a value that looks like a later name", "<a x=y y=2/>", ".v.v", {{"x", "y"}, {"y", "2"}}},
        {"an equals sign after a value starts no pair",
         "<a x=1=2/>",
         ".v.",
         {{"x", "1"}, {"2", ""}}},
        {"a would-be value with a quoted value of its own is a name",
         "<a x=b=\"c\" d=1/>",
         "...v",
         {{"x", ""}, {"b", "c"}, {"d", "1"}}},
        {"equals sign with nothing after it", "<a x= />", ".", {{"x", ""}}},
        {"missing name", "<a x=1/>", ".v", {{"y", nullptr}, {"", nullptr}}},
        {"no attributes", "<a/>", "", {{"x", nullptr}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Parsed p = parse(row.input);
        // A fatal check: if a row fails to parse, the test ends here and the remaining rows are
        // not tried.
        ASSERT_STREQ(p.doc->error, "");
        EXPECT_EQ(xmltest::checkXmlTree(*p.doc), "");
        char** list = p.doc->attributes;
        // Each entry takes two slots, so the null name sits at index 2 * count. The slot right
        // after it holds the flag string, with one byte per entry.
        std::size_t count = 0;
        while (list[2 * count]) ++count;
        std::string marks;
        // The flag byte is a set of bits, so the mark is tested with a mask and not by comparing
        // the whole byte.
        for (std::size_t i = 0; i < count; ++i)
            marks +=
                (static_cast<unsigned char>(list[2 * count + 1][i]) & kXmlAttributeUnquotedValue)
                    ? 'v'
                    : '.';
        EXPECT_EQ(marks, row.marks);
        for (const Lookup& l : row.lookups) {
            SCOPED_TRACE(l.name);
            const char* got = findXmlAttribute(list, l.name);
            // Presence and value are checked separately because a bare name is present with an
            // empty value, while an absent name yields null.
            EXPECT_EQ(hasXmlAttribute(list, l.name), l.value != nullptr);
            if (l.value)
                EXPECT_STREQ(got, l.value);
            else
                EXPECT_EQ(got, nullptr);
        }
    }
}

// Lists a caller builds by hand may leave the flag slot null: an empty value followed by another
// empty value then reads as one unquoted pair.
TEST(XmlParser, LookupInAListWithoutFlags) {
    char x[] = "x", five[] = "5", flag[] = "flag", empty[] = "";
    // The first null ends the names and the second is the empty flag slot. The entries are x="",
    // 5="" and flag="5", so x borrows "5" from the entry after it, while flag carries its value
    // directly.
    char* list[] = {x, empty, five, empty, flag, five, nullptr, nullptr};
    EXPECT_STREQ(findXmlAttribute(list, "X"), "5");
    EXPECT_STREQ(findXmlAttribute(list, "flag"), "5");
    // The entry "5" has been read as the value of x, so it cannot be found as a name.
    EXPECT_EQ(findXmlAttribute(list, "5"), nullptr);
    EXPECT_EQ(findXmlAttribute(nullptr, "x"), nullptr);
    EXPECT_EQ(findXmlAttribute(list, nullptr), nullptr);
}

// Offsets count bytes of the parent's finished text, not of the source. In
// <r>x<b/>yy<c>in</c>z</r> the text is "xyyz": b follows one byte and c follows three, giving b@1
// and c@3. In text, \r\n and a lone \r both become one newline, whereas attribute values turn them
// into a space.
TEST(XmlParser, TreesTextAndOffsets) {
    expectCases({
        {"smallest document", "<ui/>", "ui", ""},
        {"ends right after the root's closing '>'", "<a>t</a>", "a't'", ""},
        {"blanks before the '>' of an end tag", "<a></a \n>", "a", ""},
        {"text split by children is joined; children keep their place", "<r>x<b/>yy<c>in</c>z</r>",
         "r'xyyz'{b@1 c@3'in'}", ""},
        {"white space between elements is text", "<ui>\n  <a/>\n</ui>", "ui'\\n  \\n'{a@3}", ""},
        {"references in text", "<a>&lt;b&gt; &#65;&#x263A; &undefined; &#0; &#65 &amp;lt; & x</a>",
         "a'<b> A\xE2\x98\xBA &undefined; &#0; &#65 &lt; & x'", ""},
        {"line endings in text", "<a>1\r\n2\r3</a>", "a'1\\n2\\n3'", ""},
        {"CDATA is taken as written except line endings", "<a>1<![CDATA[<b>&lt;\r\n]]>2</a>",
         "a'1<b>&lt;\\n2'", ""},
        {"comments are not elements", "<a><!-- <b/> -- --><c/><!----></a>", "a{c}", ""},
        {"prolog and trailing matter",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- c -->\n<a/>\n<!-- end -->\n", "a", ""},
        {"bytes above 0x7f start a name", "<\xC3\xA9t\xC3\xA9/>", "\xC3\xA9t\xC3\xA9", ""},
        {"same names in groups", "<r><a/><b/><a/><c/><b/></r>", "r{a b a c b}", ""},
        {"deeper tree", "<r><p x='1'><q/><q/></p><p/></r>", R"(r{p[x="1"]{q q} p})", ""},
    });
}

// An element enters the tree once its start tag is complete, so a fault inside the root's start
// tag leaves the tree empty, while elements merely left open are kept. Line numbers refer to the
// source: in the case with the value "1\n2" the newline inside the value, the one between
// attributes and the one after '>' bring the count from 1 to 4, though the first has become a
// space in the tree.
TEST(XmlParser, ErrorsKeepWhatWasBuilt) {
    expectCases({
        {"empty text", "", "", "[error near line 1]: root tag missing"},
        {"text without '<'", "just text", "", "[error near line 1]: root tag missing"},
        {"only a comment", "<!-- c -->", "", "[error near line 1]: root tag missing"},
        {"closing tag of the wrong element", "<a><b></a>", "a{b}",
         "[error near line 1]: unexpected closing tag </a>"},
        {"closing tag with no element open", "</a>", "",
         "[error near line 1]: unexpected closing tag </a>"},
        {"second root", "<a/><b/>", "a", "[error near line 1]: markup outside of root element"},
        {"unclosed double quote", "<a x=\"1/>", "", "[error near line 1]: missing \""},
        {"unclosed single quote", "<a><b x='1/></a>", "a", "[error near line 1]: missing '"},
        {"'/' not followed by '>'", "<a/ >", "", "[error near line 1]: missing >"},
        {"start tag cut off", "<a x=\"1\" junk", "", "[error near line 1]: missing >"},
        {"junk in an end tag", "<a></a x>", "a", "[error near line 1]: missing >"},
        {"element left open", "<r><a/><b><c/></b><d>", "r{a b{c} d}",
         "[error near line 1]: unclosed tag <d>"},
        {"root left open", "<a>", "a", "[error near line 1]: unclosed tag <a>"},
        {"unclosed comment", "<a><!-- x</a>", "a", "[error near line 1]: unclosed <!--"},
        {"unclosed CDATA", "<a><![CDATA[x</a>", "a", "[error near line 1]: unclosed <![CDATA["},
        {"unclosed DOCTYPE", "<!DOCTYPE a", "", "[error near line 1]: unclosed <!DOCTYPE"},
        {"unclosed processing instruction", "<?xml version=\"1.0\"", "",
         "[error near line 1]: unclosed <?"},
        {"'<' that starts nothing", "<a><1/></a>", "a", "[error near line 1]: unexpected <"},
        {"line count", "<a>\n<b>\n</a>", "a'\\n'{b@1'\\n'}",
         "[error near line 3]: unexpected closing tag </a>"},
        {"newlines inside a value and as a separator still count", "<a x=\"1\n2\"\ny='3'>\n<b></c>",
         "a[x=\"1 2\" y=\"3\"]'\\n'{b@1}", "[error near line 4]: unexpected closing tag </c>"},
        {"newlines after decoded references still count once", "<a>&lt;\n&lt;\n</b>", "a'<\\n<\\n'",
         "[error near line 3]: unexpected closing tag </b>"},
    });
}

TEST(XmlParser, ErrorTextIsCutToItsBuffer) {
    const Parsed p = parse("<a></" + std::string(300, 'x') + ">");
    // This relies on error being an array inside the document, so that sizeof gives its capacity.
    // The cut message must fill all of it except the terminating zero.
    EXPECT_EQ(std::strlen(p.doc->error), sizeof p.doc->error - 1);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(
        std::string(p.doc->error).rfind("[error near line 1]: unexpected closing tag </xxx", 0),
        0u);
}

TEST(XmlParser, DocumentTypeDeclarations) {
    expectCases({
        {"general entity", "<!DOCTYPE a [<!ENTITY e \"hello &lt;x&gt;\">]><a>&e;</a>",
         "a'hello <x>'", ""},
        {"parameter entity inside an entity value",
         "<!DOCTYPE a [<!ENTITY % p \"par\"><!ENTITY e \"%p;t\">]><a>&e;</a>", "a'part'", ""},
        {"nested entities in text and values",
         "<!DOCTYPE a [<!ENTITY x \"X\"><!ENTITY y \"[&x;&x;]\">]><a v=\"&y;\">&y;</a>",
         R"(a[v="[XX]"]'[XX]')", ""},
        {"reference declared before its target",
         "<!DOCTYPE a [<!ENTITY y \"&x;!\"><!ENTITY x \"X\">]><a>&y;</a>", "a'X!'", ""},
        {"the first declaration binds",
         "<!DOCTYPE a [<!ENTITY e \"1\"><!ENTITY e \"2\"><!ENTITY lt \"L\">]><a>&e;&lt;</a>",
         "a'1<'", ""},
        {"external entities are not read", "<!DOCTYPE a [<!ENTITY e SYSTEM \"e.xml\">]><a>&e;</a>",
         "a'&e;'", ""},
        {"external identifier holding '>'", "<!DOCTYPE a SYSTEM \"x>y\"><a/>", "a", ""},
        {"']>' inside an entity value", "<!DOCTYPE a [<!ENTITY e \"]>\">]><a>&e;</a>", "a']>'", ""},
        {"comments and instructions in the subset",
         "<!DOCTYPE a [<!-- <!ENTITY e \"no\"> --><?pi x?><!ENTITY e \"yes\">]><a>&e;</a>",
         "a'yes'", ""},
        {"a parameter reference ends processing", "<!DOCTYPE a [%ext;<!ENTITY e \"x\">]><a>&e;</a>",
         "a'&e;'", ""},
        {"... unless the document stands alone",
         "<?xml version='1.0' standalone='yes'?><!DOCTYPE a [%ext;<!ENTITY e \"x\">]><a>&e;</a>",
         "a'x'", ""},
        {"entity referring to itself", "<!DOCTYPE a [<!ENTITY x \"a&x;b\">]><a/>", "",
         "[error near line 1]: circular entity declaration &x"},
        {"entity cycle through others",
         "<!DOCTYPE a [\n<!ENTITY x \"&y;\">\n<!ENTITY z \"&x;\">\n<!ENTITY y \"&z;\">]><a/>", "",
         "[error near line 4]: circular entity declaration &y"},
        {"parameter entity cycle", "<!DOCTYPE a [<!ENTITY % p \"%q;\"><!ENTITY % q \"%p;\">]><a/>",
         "", "[error near line 1]: circular entity declaration &q"},
        {"unclosed internal subset", "<!DOCTYPE a [<!ENTITY e \"x\">", "",
         "[error near line 1]: unclosed <!DOCTYPE"},
        {"unclosed subset reported where it starts",
         "<?xml version='1.0'?>\n\n<!DOCTYPE a [\n<!ENTITY e \"x\">\n<!ENTITY f \"y\">\n", "",
         "[error near line 3]: unclosed <!DOCTYPE"},
        {"subset not followed by '>'", "<!DOCTYPE a [ ] x><a/>", "",
         "[error near line 1]: unclosed <!DOCTYPE"},
        {"attribute list without content", "<!DOCTYPE a [<!ATTLIST >]><a/>", "",
         "[error near line 1]: unclosed <!ATTLIST"},
        {"attribute list never closed", "<!DOCTYPE a [<!ATTLIST a b CDATA \"x]><a/>", "",
         "[error near line 1]: unclosed <!ATTLIST"},
        {"attribute without a type", "<!DOCTYPE a [<!ATTLIST a b>]><a/>", "",
         "[error near line 1]: malformed <!ATTLIST"},
        {"attribute without a default", "<!DOCTYPE a [<!ATTLIST a b CDATA>]><a/>", "",
         "[error near line 1]: malformed <!ATTLIST"},
        {"unknown default keyword", "<!DOCTYPE a [<!ATTLIST a b CDATA #DEFAULT>]><a/>", "",
         "[error near line 1]: malformed <!ATTLIST"},
    });
}

TEST(XmlParser, DeclaredAttributeTypesNormaliseValuesAndDefaultsAreRecorded) {
    // Values of types other than CDATA are trimmed and their inner blanks collapsed, so n becomes
    // "1 2", while c, being CDATA, keeps its outer spaces.
    const Parsed p = parse(
        "<!DOCTYPE a [<!ATTLIST a n NMTOKENS \"  x   y  \" c CDATA \"  p  \" i ID #REQUIRED\n"
        " k CDATA #IMPLIED m (one|two) #FIXED ' one ' t NOTATION (g) #IMPLIED>]>"
        "<a n=\"  1 \t  2 \" c=\"  3  \" m=\" two \" i=\" q \"/>");
    ASSERT_STREQ(p.doc->error, "");
    EXPECT_EQ(dump(p.doc.get()), R"(a[n="1 2" c="  3  " m="two" i="q"])");
    // Holds owned strings so that the vectors compare by content; comparing the document's own
    // records could compare pointers.
    struct Default {
        std::string element, name, value;
        char type;
        bool operator==(const Default&) const = default;
    };
    std::vector<Default> defaults;
    // The value is null for an attribute declared without a default, and a std::string must not be
    // built from null. The placeholder also keeps this apart from an empty default. Type '*' marks
    // the tokenised types and ' ' marks CDATA. The attribute k is missing from the list: it is
    // CDATA without a default, so there is nothing to record.
    for (const XmlAttributeDefault& d : p.doc->attributeDefaults)
        defaults.push_back({d.element, d.name, d.value ? d.value : "(none)", d.type});
    EXPECT_EQ(defaults, (std::vector<Default>{{"a", "n", "x y", '*'},
                                              {"a", "c", "  p  ", ' '},
                                              {"a", "i", "(none)", '*'},
                                              {"a", "m", "one", '*'},
                                              {"a", "t", "(none)", '*'}}));
}

TEST(XmlParser, ProcessingInstructionsAndStandalone) {
    const Parsed p =
        parse("<?xml version=\"1.0\" standalone=\"no\"?><?style a b?><a><?style c?><?other?></a>");
    ASSERT_STREQ(p.doc->error, "");
    EXPECT_FALSE(p.doc->standalone);
    // Instructions are grouped by target: both style entries share one record although one stands
    // before the root and the other inside it. The XML declaration is not listed. This check is
    // fatal because the lines below index the vector.
    ASSERT_EQ(p.doc->processingInstructions.size(), 2u);
    EXPECT_STREQ(p.doc->processingInstructions[0].target, "style");
    ASSERT_EQ(p.doc->processingInstructions[0].texts.size(), 2u);
    EXPECT_STREQ(p.doc->processingInstructions[0].texts[0], "a b");
    EXPECT_STREQ(p.doc->processingInstructions[0].texts[1], "c");
    EXPECT_STREQ(p.doc->processingInstructions[1].target, "other");
    EXPECT_STREQ(p.doc->processingInstructions[1].texts.at(0), "");

    EXPECT_TRUE(parse("<?xml version='1.0' standalone = 'yes'?><a/>").doc->standalone);
}

TEST(XmlParser, TextsPointIntoTheBufferUnlessTheyGrew) {
    const Parsed p = parse(
        "<!DOCTYPE a [<!ENTITY e \"a long replacement text\">]>"
        "<a v=\"&e;\" w=\"&lt;\">&e;<b>1</b>2</a>");
    ASSERT_STREQ(p.doc->error, "");
    const XmlDocument& doc = *p.doc;
    // A half-open range test: textEnd itself is outside the buffer.
    const auto inBuffer = [&](const char* s) { return s >= doc.textStart && s < doc.textEnd; };
    EXPECT_EQ(doc.textStart, p.buffer.get());
    EXPECT_TRUE(inBuffer(doc.name));
    // With two attributes, slots 0 to 3 hold names and values, slot 4 is the null name and slot 5
    // the flag string.
    char** a = doc.attributes;
    EXPECT_STREQ(a[1], "a long replacement text");
    EXPECT_FALSE(inBuffer(a[1]));  // grew: allocated
    EXPECT_STREQ(a[3], "<");
    EXPECT_TRUE(inBuffer(a[3]));  // shrank: decoded in place
    // A flag byte starts as a space and gains bits. The first value was allocated, so its byte has
    // that bit; the second was decoded in place and stays a plain space.
    EXPECT_EQ(static_cast<unsigned char>(a[5][0]), ' ' | kXmlAttributeValueAllocated);
    EXPECT_EQ(a[5][1], ' ');
    EXPECT_STREQ(doc.text, "a long replacement text2");  // joined
    EXPECT_TRUE(doc.flags & kXmlTextAllocated);
    EXPECT_TRUE(inBuffer(doc.firstChild->text));
    EXPECT_FALSE(doc.firstChild->flags & kXmlTextAllocated);
    // The offset counts expanded text: &e; takes 3 bytes in the source but adds the 23 bytes of
    // its replacement before the child.
    EXPECT_EQ(doc.firstChild->textOffset, 23u);
}

// Writes the signature, then each unit as two bytes. U+00E9 becomes 00 E9 in big-endian order and
// E9 00 in little-endian order.
std::string utf16(std::u16string_view text, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

TEST(XmlParser, Utf16WithSignatureParsesLikeUtf8) {
    // The characters cover two-byte, three-byte and four-byte UTF-8; the four-byte one is a
    // surrogate pair in UTF-16.
    const std::u16string text = u"<ui x=\"\u00E9\">\U0001F3B9<a/>\uFB01</ui>\n";
    const std::string expected =
        dump(parse("<ui x=\"\xC3\xA9\">\xF0\x9F\x8E\xB9<a/>\xEF\xAC\x81</ui>\n").doc.get());
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        // The bytes include zeros, so the input must travel with its length. The std::string
        // result keeps it, where a plain C string would end at the first zero.
        const Parsed p = parse(utf16(text, bigEndian));
        EXPECT_STREQ(p.doc->error, "");
        EXPECT_EQ(dump(p.doc.get()), expected);
        // The converted text lives in the document itself, so here the tree points into that copy
        // and not into the caller's buffer.
        EXPECT_EQ(p.doc->textStart, p.doc->utf16Copy.get());
        EXPECT_EQ(xmltest::checkXmlTree(*p.doc), "");
    }
    // A lone surrogate cannot be encoded; it is replaced rather than passed on as broken UTF-8.
    const std::u16string lone = {u'<', u'a', u'>', char16_t(0xD800), u'<', u'/', u'a', u'>'};
    EXPECT_EQ(dump(parse(utf16(lone, false)).doc.get()), "a'\xEF\xBF\xBD'");
    // A single byte is too short for a signature, so it is treated as ordinary text without a
    // root.
    EXPECT_STREQ(parse("\xFF").doc->error, "[error near line 1]: root tag missing");
}

TEST(XmlParser, NestingIsBounded) {
    const auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += "<a>";
        for (int i = 0; i < depth; ++i) s += "</a>";
        return s;
    };
    // The limit is inclusive: kMaxXmlDepth levels parse, and one more fails.
    EXPECT_STREQ(parse(nested(kMaxXmlDepth)).doc->error, "");
    const Parsed deep = parse(nested(kMaxXmlDepth + 1));
    EXPECT_STREQ(deep.doc->error, "[error near line 1]: elements nested too deeply");
    EXPECT_EQ(xmltest::checkXmlTree(*deep.doc), "");
    // Far deeper input ends the same way and is freed without recursion.
    EXPECT_STREQ(parse(nested(200000)).doc->error,
                 "[error near line 1]: elements nested too deeply");
}

TEST(XmlParser, EntityExpansionIsBounded) {
    // Each level multiplies by ten: fully expanded this would be 3 * 10^9 bytes.
    std::string doc = "<!DOCTYPE a [<!ENTITY l0 \"lol\">";
    // Entity l0 is 3 bytes long and each next one holds ten references to the one before, so l3
    // expands to 3 * 10^3 = 3000 bytes. The subset is left open after the loop, so the endings
    // below can share it.
    for (int i = 1; i <= 9; ++i) {
        doc += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) doc += "&l" + std::to_string(i - 1) + ";";
        doc += "\">";
    }
    // The budget has to hold on both paths, so the same entity is used once in element text and
    // once in an attribute value.
    const Parsed text = parse(doc + "]><a>&l9;</a>");
    EXPECT_STREQ(text.doc->error, "[error near line 1]: entity expansion too large");
    const Parsed value = parse(doc + "]><a v='&l9;'/>");
    EXPECT_STREQ(value.doc->error, "[error near line 1]: entity expansion too large");
    // A few levels stay well inside the budget.
    EXPECT_EQ(std::strlen(parse(doc + "]><a>&l3;</a>").doc->text), 3000u);
}

TEST(XmlParser, ManySiblingsAndTextSegments) {
    std::string doc = "<r>";
    // Each child is preceded by one 't', so the root's text is joined from 50000 pieces. The names
    // cycle through c0 to c6.
    for (int i = 0; i < 50000; ++i) doc += "t<c" + std::to_string(i % 7) + "/>";
    doc += "</r>";
    const Parsed p = parse(doc);
    ASSERT_STREQ(p.doc->error, "");
    EXPECT_EQ(std::strlen(p.doc->text), 50000u);
    EXPECT_EQ(xmltest::checkXmlTree(*p.doc), "");
    int groups = 0;
    // This chain steps from one distinct name to the next, so its length is the number of names
    // and not of children.
    for (const XmlNode* g = p.doc->firstChild; g; g = g->nextNameGroup) ++groups;
    EXPECT_EQ(groups, 7);
}

TEST(XmlParser, NodesAddedByOffsetKeepAllChains) {
    XmlDocumentPtr doc(newXmlDocument("r"));
    EXPECT_STREQ(doc->error, "");
    // A new document already holds the five entities that XML predefines.
    EXPECT_EQ(doc->entities.size(), 5u);
    // Children are added out of order and must end up sorted by offset. At the equal offset 2, a
    // was added before c and stays ahead of it. The later a at offset 0 becomes the first child,
    // so its name group has to move to the front as well.
    addXmlChild(doc.get(), "b", 5);
    addXmlChild(doc.get(), "a", 2);
    XmlNode* b1 = addXmlChild(doc.get(), "b", 1);
    addXmlChild(doc.get(), "c", 2);
    addXmlChild(doc.get(), "a", 0);
    XmlNode* inner = addXmlChild(b1, "x", 0);
    EXPECT_EQ(dump(doc.get()), "r{a b@1{x} a@2 c@2 b@5}");
    EXPECT_EQ(xmltest::checkXmlTree(*doc), "");
    EXPECT_EQ(doc->firstChild->nextNameGroup, b1);
    EXPECT_STREQ(b1->nextNameGroup->name, "c");

    // A detached node can be linked once; documents, linked nodes and cycles are refused.
    auto* loose = new XmlNode;
    loose->name = "d";
    // Success returns the node and passes its ownership to the tree; a refusal returns null.
    EXPECT_EQ(insertXmlNode(loose, doc.get(), 9), loose);
    EXPECT_EQ(insertXmlNode(loose, inner, 0), nullptr);
    XmlDocumentPtr other(newXmlDocument("o"));
    // The refused document still belongs to its own pointer, which frees it at the end of the
    // test.
    EXPECT_EQ(insertXmlNode(other.get(), doc.get(), 0), nullptr);
    auto* top = new XmlNode;
    top->name = "t";
    XmlNode* below = addXmlChild(top, "u", 0);
    // At this point top has no parent, so what forbids the link is that below is its own child.
    // The refusal leaves top usable, and the next line links it.
    EXPECT_EQ(insertXmlNode(top, below, 0), nullptr);
    EXPECT_EQ(insertXmlNode(top, doc.get(), 3), top);
    EXPECT_EQ(addXmlChild(nullptr, "z", 0), nullptr);
    EXPECT_EQ(xmltest::checkXmlTree(*doc), "");

    // Text handed to the tree is freed with it (the leak checker would notice otherwise).
    char* text = new char[4]{'a', 'b', 'c', '\0'};
    inner->text = text;
    // The mark tells the tree that it owns this text, so it is set only after a heap array has
    // been stored.
    EXPECT_EQ(setXmlTextAllocated(inner), inner);
    EXPECT_EQ(dump(doc.get()), "r{a b@1{x'abc'} a@2 c@2 t@3{u} b@5 d@9}");
}

}  // namespace
