// The Extract Automatically panel: each control calls one operation of the extraction session
// or sets the canvas's tool; the panel shows the session's state after every change of it, of
// the document or of the canvas's tool.
#pragma once

#include "document/context.h"
#include "gui/extractpanel_base.h"

class GUIPanel;

class ExtractPanel : public ExtractPanelBase, public ExtractionListener, public DocumentListener
{
public:
    // The panel works with the context's extraction session, which it makes a listener of the
    // document at this point when nothing asked for it before.
    ExtractPanel(wxWindow* parent, ProjectContext& context, GUIPanel& canvas);
    ~ExtractPanel() override;

    // Every control as the session, the document and the canvas's tool have it.
    void ShowState();
    void OnExtractionChanged() override;
    void OnDocumentChanged(const DocumentChange& change) override;
    void OnCanvasTool(wxCommandEvent& event);

protected:
    void OnPickColour(wxCommandEvent& event) override;
    void OnPackageColour(wxCommandEvent& event) override;
    void OnDarkPixels(wxCommandEvent& event) override;
    void OnDistance(wxCommandEvent& event) override;
    void OnPlotArea(wxCommandEvent& event) override;
    void OnRegionTool(wxCommandEvent& event) override;
    void OnKind(wxCommandEvent& event) override;
    void OnSampling(wxCommandEvent& event) override;
    void OnEveryPixels(wxSpinEvent& event) override;
    void OnRealStep(wxCommandEvent& event) override;
    void OnAtPackage(wxCommandEvent& event) override;
    void OnMarkerSize(wxSpinEvent& event) override;
    void OnFind(wxCommandEvent& event) override;
    void OnAddToPackage(wxCommandEvent& event) override;
    void OnAddMode(wxCommandEvent& event) override;

private:
    ExtractionSession& m_session;
    GUIPanel& m_canvas;
    Document& m_doc;
    // The sampling the controls ask for (the radio chosen and its field); false, with nothing
    // set, when the field holds no usable value.
    bool ApplySampling();
    // The package list of the At X choice, refilled when the packages change.
    void ShowPackageChoice();
};
