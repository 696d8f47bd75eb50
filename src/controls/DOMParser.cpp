/*
 * Turns XML text into a tree of elements by routing expat's C callbacks through free functions to
 * virtual methods. DOMParser overrides the start, end and character-data methods: a start tag adds
 * an element and moves current_ down to it, text goes to current_, and an end tag moves back to
 * the parent. The unfinished tree belongs to document_ until parseData releases it to the caller
 * or frees it on an error. Nodes own their children and attributes, while parent pointers own
 * nothing.
 */
#include "controls/DOMParser.h"

#include <climits>
#include <iostream>

// ---- expatpp ----

namespace {
// The user data must be exactly the expatpp pointer that CreateParser registers; a pointer to
// another type would make this cast from void* invalid.
expatpp* Self(void* userData) { return static_cast<expatpp*>(userData); }

void StartElement(void* u, const XML_Char* name, const XML_Char** atts) { Self(u)->OnStartElement(name, atts); }
void EndElement(void* u, const XML_Char* name) { Self(u)->OnEndElement(name); }
void CharacterData(void* u, const XML_Char* s, int len) { Self(u)->OnCharacterData(s, len); }
void ProcessingInstruction(void* u, const XML_Char* target, const XML_Char* data) {
    Self(u)->OnProcessingInstruction(target, data);
}
void Default(void* u, const XML_Char* s, int len) { Self(u)->OnDefault(s, len); }
int NotStandalone(void* u) { return Self(u)->OnNotStandalone(); }
void UnparsedEntityDecl(void* u, const XML_Char* entityName, const XML_Char* base, const XML_Char* systemId,
                        const XML_Char* publicId, const XML_Char* notationName) {
    Self(u)->OnUnparsedEntityDecl(entityName, base, systemId, publicId, notationName);
}
void NotationDecl(void* u, const XML_Char* notationName, const XML_Char* base, const XML_Char* systemId,
                  const XML_Char* publicId) {
    Self(u)->OnNotationDecl(notationName, base, systemId, publicId);
}
void StartNamespace(void* u, const XML_Char* prefix, const XML_Char* uri) { Self(u)->OnStartNamespace(prefix, uri); }
void EndNamespace(void* u, const XML_Char* prefix) { Self(u)->OnEndNamespace(prefix); }
}  // namespace

expatpp::expatpp() { CreateParser(); }

expatpp::~expatpp() { FreeParser(); }

// Clearing the pointer lets this run twice without a double free, and leaves parser_ null if the
// next creation fails.
void expatpp::FreeParser() {
    if (parser_) XML_ParserFree(parser_);
    parser_ = nullptr;
}

void expatpp::CreateParser() {
    parser_ = XML_ParserCreate(nullptr);  // the document declares its own encoding
    // parser_ stays null here; parseData tests for that after its reset.
    if (!parser_) return;
    // Handlers reach the object through this pointer, which is why the class cannot be copied: a
    // copy would share a parser still bound to the first object.
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, StartElement, EndElement);
    XML_SetCharacterDataHandler(parser_, CharacterData);
    XML_SetProcessingInstructionHandler(parser_, ProcessingInstruction);
    // The non-expanding form: references to entities declared in a DTD are not
    // expanded but handed to OnDefault, so they never reach the texts.
    XML_SetDefaultHandler(parser_, Default);
    XML_SetUnparsedEntityDeclHandler(parser_, UnparsedEntityDecl);
    XML_SetNotationDeclHandler(parser_, NotationDecl);
    XML_SetNotStandaloneHandler(parser_, NotStandalone);
    XML_SetNamespaceDeclHandler(parser_, StartNamespace, EndNamespace);
}

void expatpp::ResetParser() {
    FreeParser();
    CreateParser();
}

void expatpp::OnStartElement(const XML_Char*, const XML_Char**) {}
void expatpp::OnEndElement(const XML_Char*) {}
void expatpp::OnCharacterData(const XML_Char*, int) {}
void expatpp::OnProcessingInstruction(const XML_Char*, const XML_Char*) {}
void expatpp::OnDefault(const XML_Char*, int) {}
// Zero tells expat to stop with XML_ERROR_NOT_STANDALONE when it asks about a document that is not
// standalone. DOMParser keeps this answer.
int expatpp::OnNotStandalone() { return 0; }
void expatpp::OnUnparsedEntityDecl(const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*,
                                   const XML_Char*) {}
void expatpp::OnNotationDecl(const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {}
void expatpp::OnStartNamespace(const XML_Char*, const XML_Char*) {}
void expatpp::OnEndNamespace(const XML_Char*) {}

namespace GUI_Common {

// ---- nodes ----

DOMNode::~DOMNode() {
    // Tear the subtree down from an explicit list rather than by recursion: a
    // deeply nested document must not exhaust the stack.
    if (!children_) return;
    DOMNodeList pending;
    for (auto& child : *children_) pending.push_back(std::move(child));
    while (!pending.empty()) {
        // This node is destroyed at the end of each pass, after its children have moved to
        // `pending`, so destructors nest only one level deep however deep the tree is.
        std::unique_ptr<DOMNode> node = std::move(pending.back());
        pending.pop_back();
        if (node->children_) {
            for (auto& child : *node->children_) pending.push_back(std::move(child));
            // Moving left null pointers in the list. Without the clear, the node's own destructor
            // would put them in its pending list and dereference them.
            node->children_->clear();
        }
    }
}

// Takes ownership of `child` but does not set its parent; the child must have been constructed
// with this node as parent.
void DOMNode::AddChild(DOMNode* child) {
    if (!children_) children_ = std::make_unique<DOMNodeList>();
    children_->emplace_back(child);
}

void DOMNode::Print(int indent) const {
    std::vector<std::pair<const DOMNode*, int>> pending{{this, indent}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        node->PrintSelf(depth);
        if (!node->children_) continue;
        // The list works as a stack, so children go on in reverse: for A and B, B is pushed first,
        // and A and its whole subtree are visited before B.
        for (auto it = node->children_->rbegin(); it != node->children_->rend(); ++it)
            pending.emplace_back(it->get(), depth + 1);
    }
}

void DOMNode::PrintSelf(int) const {}

void DOMElement::PrintSelf(int indent) const {
    if (!attributes_) return;
    for (const auto& attribute : *attributes_) attribute->PrintSelf(indent);
}

const DOMAttribute* DOMElement::FindAttribute(const std::string& name) const {
    if (!attributes_) return nullptr;
    for (const auto& attribute : *attributes_)
        if (attribute->GetName() == name) return attribute.get();
    return nullptr;
}

// An absent attribute and one with an empty value give the same result; HasAttribute tells them
// apart.
std::string DOMElement::GetAttribute(const std::string& name) const {
    const DOMAttribute* attribute = FindAttribute(name);
    return attribute ? attribute->GetValue() : std::string();
}

void DOMElement::AddAttribute(DOMAttribute* attribute) {
    if (!attributes_) attributes_ = std::make_unique<AttributeList>();
    attributes_->emplace_back(attribute);
}

// ---- parser ----

void DOMParser::ResetParser() {
    // The qualified name calls the base version; an unqualified call would recurse into this
    // override.
    expatpp::ResetParser();
    document_.reset();  // only a partial document can still be here
    // current_ points into the document just freed, so it must not outlive it.
    current_ = nullptr;
}

DOMDocument* DOMParser::parseData(const char* text, std::size_t length) {
    ResetParser();
    if (!parser_) {
        std::cerr << "GUI_Common::DOMParser::parseData - parser error   :" << XML_ErrorString(XML_ERROR_NO_MEMORY)
                  << "\n";
        return nullptr;
    }
    // A null text is parsed as an empty one, which expat reports as an error because it has no
    // root element.
    if (!text) length = 0;
    // One call for any realistic document; expat takes an int length, so a
    // larger text goes in int-sized slices.
    XML_Status status = XML_STATUS_OK;
    // Runs at least once, so that an empty text still gets its final call.
    do {
        // A text of 3,000,000,000 bytes goes as 2,147,483,647 and then 852,516,353. Only the last
        // slice, when `length` has dropped to 0, is marked final.
        const int piece = length > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(length);
        length -= static_cast<std::size_t>(piece);
        status = XML_Parse(parser_, text, piece, length == 0);
        text += piece;
    } while (status == XML_STATUS_OK && length > 0);

    if (status == XML_STATUS_OK && document_) {
        current_ = nullptr;
        // Ownership passes to the caller, and the parser keeps no pointer into the tree.
        return document_.release();
    }
    std::cerr << "GUI_Common::DOMParser::parseData - parser error   :" << XML_ErrorString(XML_GetErrorCode(parser_))
              << "\n";
    std::cerr << "GUI_Common::DOMParser::parseData - stopped at line:" << XML_GetCurrentLineNumber(parser_)
              << " column:" << XML_GetCurrentColumnNumber(parser_) << " bytes:" << XML_GetCurrentByteIndex(parser_)
              << "\n";
    if (document_) document_->GetRoot()->Print(0);
    // A tree cut short by an error is never handed out.
    document_.reset();
    current_ = nullptr;
    return nullptr;
}

void DOMParser::OnStartElement(const XML_Char* name, const XML_Char** attributes) {
    DOMElement* element = nullptr;
    if (!document_) {
        element = new DOMElement(nullptr, name);
        document_ = std::make_unique<DOMDocument>(element);
    } else {
        // current_ is not null here: once the root has closed, expat reports a second top-level
        // element as an error before calling this handler.
        element = new DOMElement(current_, name);
        current_->AddChild(element);
    }
    current_ = element;
    // expat passes names and values alternately, ended by a null name, hence the step of two.
    for (const XML_Char** pair = attributes; pair && pair[0]; pair += 2)
        element->AddAttribute(new DOMAttribute(element, pair[0], pair[1] ? pair[1] : ""));
}

void DOMParser::OnEndElement(const XML_Char*) {
    // The cast holds because OnStartElement gives elements only another element or null as parent.
    // Closing the root makes current_ null.
    if (current_) current_ = static_cast<DOMElement*>(current_->GetParent());
}

// expat may deliver one run of text in several calls, so pieces are appended. Text around child
// elements joins up as well: `x<b/>y` leaves "xy" in the outer element. Spaces are kept, including
// those used for indentation, and a tab written as a character reference is dropped like a literal
// one.
void DOMParser::OnCharacterData(const XML_Char* text, int length) {
    if (!text || length <= 0 || !current_) return;
    // Line breaks and tabs are layout of the file, not part of a text.
    std::string kept;
    kept.reserve(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        if (text[i] != '\n' && text[i] != '\r' && text[i] != '\t') kept += text[i];
    if (!kept.empty()) current_->AppendText(kept);
}

}  // namespace GUI_Common
