// The layout builder: loading the layout resource, reading attributes, placing and creating
// the kit's standard elements, and handing every other element to createControl.

#include "editor/VGEditor.h"

#include "editor/XmlParser.h"

void VGEditor::loadLayoutResource(const char*) {}
void VGEditor::buildFromXmlText(const char*, std::size_t) {}
const char* VGEditor::getAttribute(char**, const char*) { return nullptr; }
const char* VGEditor::getAttributeText(char** attributes, const char* name) {
    return getAttribute(attributes, name);
}
const char* VGEditor::getNodeAttribute(const XmlNode* node, const char* name) {
    return node ? getAttribute(node->attributes, name) : nullptr;
}
std::int32_t VGEditor::getIntAttribute(char**, const char*) { return 0; }
std::int32_t VGEditor::getNodeIntAttribute(const XmlNode* node, const char* name) {
    return node ? getIntAttribute(node->attributes, name) : 0;
}
std::int32_t VGEditor::getHexAttribute(char**, const char*) { return 0; }
std::int32_t VGEditor::getNodeHexAttribute(const XmlNode* node, const char* name) {
    return node ? getHexAttribute(node->attributes, name) : 0;
}
bool VGEditor::getBoolAttribute(char**, const char*) { return false; }
bool VGEditor::getNodeBoolAttribute(const XmlNode* node, const char* name) {
    return node ? getBoolAttribute(node->attributes, name) : false;
}
void VGEditor::buildViews(const XmlNode*, CFrame*, CViewContainer*, CControlListener*) {}
CBitmap* VGEditor::getBitmapAttribute(char**, const char*) { return nullptr; }
CBitmap* VGEditor::getNodeBitmapAttribute(const XmlNode* node, const char* name) {
    return node ? getBitmapAttribute(node->attributes, name) : nullptr;
}
