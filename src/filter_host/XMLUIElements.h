// The element handlers of the panel builder, one class per element of the description.
#pragma once

#include <wx/image.h>

#include <vector>

#include "filter_host/XMLUIBuilder.h"

class ControlPointType;

#define TLV_XMLUI_HANDLER(Class)                                                      \
    class Class : public IPMHostXMLBase {                                             \
    public:                                                                           \
        bool CanHandle(const wxString& element) const override;                       \
        XMLUIItemPtr Create(wxXmlNode* node, const XMLUIBuildContext& context) override; \
    };
#define TLV_XMLUI_CONTROL(Class)                                                      \
    class Class : public IPMHostXMLControlBase {                                      \
    public:                                                                           \
        bool CanHandle(const wxString& element) const override;                       \
        XMLUIItemPtr Create(wxXmlNode* node, const XMLUIBuildContext& context) override; \
    };

// Layout elements.
TLV_XMLUI_HANDLER(IPMHostXMLUIDescription)
TLV_XMLUI_HANDLER(IPMHostXMLRow)
TLV_XMLUI_HANDLER(IPMHostXMLCol)
TLV_XMLUI_HANDLER(IPMHostXMLGrid)
TLV_XMLUI_HANDLER(IPMHostXMLControl)
TLV_XMLUI_HANDLER(IPMHostXMLTabPage)
TLV_XMLUI_HANDLER(IPMHostXMLTwirler)

class IPMHostXMLTab : public IPMHostXMLBase {
public:
    bool CanHandle(const wxString& element) const override;
    XMLUIItemPtr Create(wxXmlNode* node, const XMLUIBuildContext& context) override;

private:
    // A page selector (tab strip or combo box) over a notebook of the pages.
    XMLUIItemPtr CreateSelectorForm(wxXmlNode* node, const XMLUIBuildContext& context,
                                    const std::vector<wxXmlNode*>& children, const wxString& parameter);
};

// Control elements.
TLV_XMLUI_CONTROL(IPMHostXMLControlLabel)
TLV_XMLUI_CONTROL(IPMHostXMLControlImageLabel)
TLV_XMLUI_CONTROL(IPMHostXMLControlComment)
TLV_XMLUI_CONTROL(IPMHostXMLControlCombobox)
TLV_XMLUI_CONTROL(IPMHostXMLControlHistogram)
TLV_XMLUI_CONTROL(IPMHostXMLControlSlider)
TLV_XMLUI_CONTROL(IPMHostXMLControlButton)
TLV_XMLUI_CONTROL(IPMHostXMLControlTextbox)
TLV_XMLUI_CONTROL(IPMHostXMLControlEyedropper)
TLV_XMLUI_CONTROL(IPMHostXMLControlColorpicker)
TLV_XMLUI_CONTROL(IPMHostXMLControlSplinecurve)
TLV_XMLUI_CONTROL(IPMHostXMLControlCheckbox)
TLV_XMLUI_CONTROL(IPMHostXMLControlListbox)
TLV_XMLUI_CONTROL(IPMHostXMLControlCPButton)

#undef TLV_XMLUI_HANDLER
#undef TLV_XMLUI_CONTROL

// Control-point description elements: they make no item, only types.
class IPMHostXMLCPDescription : public IPMHostXMLBase {
public:
    bool CanHandle(const wxString& element) const override;
    void PostCreate(wxXmlNode* node, const XMLUIPostCreateContext& context) override;
};

class IPMHostXMLCPType : public IPMHostXMLBase {
public:
    bool CanHandle(const wxString& element) const override;
    void PostCreate(wxXmlNode* node, const XMLUIPostCreateContext& context) override;

private:
    static void AddSlider(const XMLUIBuildContext& context, ControlPointType& type, wxXmlNode* node);
};

// The stand-by picture of an image label whose bitmap is missing: red, black on the
// diagonal x == y.
wxImage StandByPicture(int width, int height);
