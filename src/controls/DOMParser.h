// A small document-object tree built on expat. Its user walks the tree of
// elements and attributes and then deletes the document; parse errors go to
// the standard error stream and yield no document.
#pragma once

#include <expat.h>

#include <memory>
#include <string>
#include <vector>

// Owns one expat parser and forwards its callbacks to virtual operations whose
// base versions do nothing.
class expatpp {
public:
    expatpp();
    virtual ~expatpp();
    expatpp(const expatpp&) = delete;
    expatpp& operator=(const expatpp&) = delete;

    // Frees the current expat parser and creates a fresh one.
    virtual void ResetParser();
    virtual void OnStartElement(const XML_Char* name, const XML_Char** attributes);
    virtual void OnEndElement(const XML_Char* name);
    virtual void OnCharacterData(const XML_Char* text, int length);
    virtual void OnProcessingInstruction(const XML_Char* target, const XML_Char* data);
    virtual void OnDefault(const XML_Char* text, int length);
    virtual int OnNotStandalone();
    virtual void OnUnparsedEntityDecl(const XML_Char* entityName, const XML_Char* base,
                                      const XML_Char* systemId, const XML_Char* publicId,
                                      const XML_Char* notationName);
    virtual void OnNotationDecl(const XML_Char* notationName, const XML_Char* base,
                                const XML_Char* systemId, const XML_Char* publicId);
    virtual void OnStartNamespace(const XML_Char* prefix, const XML_Char* uri);
    virtual void OnEndNamespace(const XML_Char* prefix);

protected:
    XML_Parser parser_ = nullptr;

private:
    void FreeParser();
    void CreateParser();
};

namespace GUI_Common {

class DOMNode;
using DOMNodeList = std::vector<std::unique_ptr<DOMNode>>;

class DOMNode {
public:
    enum Type { kPlain = 0, kElement = 1, kAttribute = 2 };

    explicit DOMNode(DOMNode* parent = nullptr, int type = kPlain) : type_(type), parent_(parent) {}
    virtual ~DOMNode();
    DOMNode(const DOMNode&) = delete;
    DOMNode& operator=(const DOMNode&) = delete;

    virtual std::string GetName() const { return "unknown"; }
    virtual std::string GetValue() const { return {}; }
    // Printing is a hook that prints nothing; it walks the tree without recursion
    // so that a deeply nested document cannot exhaust the stack.
    virtual void Print(int indent) const;
    virtual void PrintSelf(int indent) const;

    int GetType() const { return type_; }
    DOMNode* GetParent() const { return parent_; }
    bool HasChildren() const { return children_ && !children_->empty(); }
    // Null while the node has never had a child.
    const DOMNodeList* GetChildren() const { return children_.get(); }
    void AddChild(DOMNode* child);

    std::string GetText() const { return text_; }
    const std::string& Text() const { return text_; }
    void AppendText(const std::string& text) { text_ += text; }

private:
    int type_;
    std::unique_ptr<DOMNodeList> children_;
    DOMNode* parent_;
    std::string text_;
};

class DOMAttribute : public DOMNode {
public:
    DOMAttribute(DOMNode* element, std::string name, std::string value)
        : DOMNode(element, kAttribute), name_(std::move(name)), value_(std::move(value)) {}
    std::string GetName() const override { return name_; }
    std::string GetValue() const override { return value_; }

private:
    std::string name_;
    std::string value_;
};

class DOMElement : public DOMNode {
public:
    using AttributeList = std::vector<std::unique_ptr<DOMAttribute>>;

    DOMElement(DOMNode* parent, std::string name) : DOMNode(parent, kElement), name_(std::move(name)) {}
    std::string GetName() const override { return name_; }
    void PrintSelf(int indent) const override;

    // First attribute of that name (case-sensitive), or null.
    const DOMAttribute* FindAttribute(const std::string& name) const;
    // Its value, or an empty string when absent.
    std::string GetAttribute(const std::string& name) const;
    bool HasAttribute(const std::string& name) const { return FindAttribute(name) != nullptr; }
    // Null until the first attribute is added.
    const AttributeList* GetAttributes() const { return attributes_.get(); }
    void AddAttribute(DOMAttribute* attribute);

private:
    std::string name_;
    std::unique_ptr<AttributeList> attributes_;
};

class DOMDocument {
public:
    explicit DOMDocument(DOMElement* root) : root_(root) {}
    DOMElement* GetRoot() const { return root_.get(); }

private:
    std::unique_ptr<DOMElement> root_;
};

// Builds a DOMDocument from expat's callbacks. One parse at a time; every
// parseData starts with a fresh expat parser, so one object may parse again.
class DOMParser : public expatpp {
public:
    DOMParser() = default;
    ~DOMParser() override = default;

    // A new document owned by the caller, or null after a parse error (reported
    // on the standard error stream).
    DOMDocument* parseData(const char* text, std::size_t length);
    DOMDocument* parseData(const std::string& text) { return parseData(text.data(), text.size()); }

    void ResetParser() override;
    void OnStartElement(const XML_Char* name, const XML_Char** attributes) override;
    void OnEndElement(const XML_Char* name) override;
    void OnCharacterData(const XML_Char* text, int length) override;

private:
    std::unique_ptr<DOMDocument> document_;
    DOMElement* current_ = nullptr;
};

}  // namespace GUI_Common
