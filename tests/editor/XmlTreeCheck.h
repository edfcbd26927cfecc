#pragma once
// Checks the invariants of a tree built by parseXmlText or the node operations: the three
// child chains agree with each other, parents are right, attribute lists are well formed, and
// texts point into the parsed buffer exactly when they are not marked as allocated.
// Returns an empty string when everything holds, else the first problem found.

#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "editor/XmlParser.h"

namespace xmltest {

inline std::string checkXmlTree(const XmlDocument& doc) {
    const bool parsed = doc.textStart != nullptr;
    const auto inBuffer = [&](const char* p) { return p >= doc.textStart && p < doc.textEnd; };
    // A text that is not allocated is either the shared empty one or a piece of the buffer.
    const auto placed = [&](const char* p, bool allocated) {
        if (!p) return false;
        if (allocated) return p != kXmlEmptyText && (!parsed || !inBuffer(p));
        return !parsed || p == kXmlEmptyText || inBuffer(p);
    };

    std::vector<const XmlNode*> pending{&doc};
    while (!pending.empty()) {
        const XmlNode* node = pending.back();
        pending.pop_back();
        const std::string where = std::string("<") + (node->name ? node->name : "(null)") + ">: ";

        if (!node->attributes) return where + "null attribute list";
        std::size_t count = 0;
        while (node->attributes[2 * count]) ++count;
        const char* flags = node->attributes[2 * count + 1];
        if (!flags || std::strlen(flags) != count) return where + "flag string does not match";
        for (std::size_t i = 0; i < count; ++i) {
            const auto f = static_cast<unsigned char>(flags[i]);
            if ((f & ~0xD0u) != ' ') return where + "bad attribute flag";
            // An unquoted value follows a name entry that has no value of its own.
            if (f & kXmlAttributeUnquotedValue) {
                const auto before = i ? static_cast<unsigned char>(flags[i - 1]) : 0u;
                if (!i || (before & kXmlAttributeUnquotedValue) ||
                    node->attributes[2 * i - 1] != kXmlEmptyText ||
                    node->attributes[2 * i + 1] != kXmlEmptyText)
                    return where + "unquoted value without its name";
            }
            if (!placed(node->attributes[2 * i], f & kXmlAttributeNameAllocated))
                return where + "attribute name misplaced";
            if (!placed(node->attributes[2 * i + 1], f & kXmlAttributeValueAllocated))
                return where + "attribute value misplaced";
        }
        if (!placed(node->text, node->flags & kXmlTextAllocated)) return where + "text misplaced";

        // Document order.
        std::unordered_map<const XmlNode*, std::size_t> position;
        std::size_t lastOffset = 0;
        for (const XmlNode* c = node->firstChild; c; c = c->nextInOrder) {
            if (c->parent != node) return where + "child with a wrong parent";
            if (!c->name) return where + "child without a name";
            if (c->textOffset < lastOffset) return where + "offsets out of order";
            lastOffset = c->textOffset;
            if (!position.emplace(c, position.size()).second) return where + "order chain loops";
            pending.push_back(c);
        }
        // Name groups: start at the first child, heads in document order, distinct names, each
        // group in document order, every child in exactly one group.
        std::unordered_set<std::string> names;
        std::size_t grouped = 0;
        std::size_t lastHead = 0;
        for (const XmlNode* head = node->firstChild; head; head = head->nextNameGroup) {
            const auto h = position.find(head);
            if (h == position.end()) return where + "group head is not a child";
            if (grouped > 0 && h->second <= lastHead) return where + "groups out of order";
            lastHead = h->second;
            if (!names.insert(head->name).second) return where + "name in two groups";
            std::size_t last = h->second;
            for (const XmlNode* m = head; m; m = m->nextSameName) {
                const auto p = position.find(m);
                if (p == position.end()) return where + "group member is not a child";
                if (m != head && p->second <= last) return where + "group out of order";
                if (m != head && m->nextNameGroup) return where + "group link on a non-head";
                if (std::strcmp(m->name, head->name) != 0) return where + "mixed names in a group";
                last = p->second;
                if (++grouped > position.size()) return where + "group chain loops";
            }
        }
        if (grouped != position.size()) return where + "children missing from the groups";
    }
    return {};
}

}  // namespace xmltest
