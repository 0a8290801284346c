#include "document/extraction.h"

ExtractionSession::ExtractionSession(Document& doc) : m_doc(doc) { m_doc.AddListener(this); }
ExtractionSession::~ExtractionSession() { m_doc.RemoveListener(this); }
void ExtractionSession::AddListener(ExtractionListener*) {}
void ExtractionSession::RemoveListener(ExtractionListener*) {}
bool ExtractionSession::PickColour(double, double) { return false; }
bool ExtractionSession::UsePackageColour() { return false; }
void ExtractionSession::UseDarkPixels() {}
wxColour ExtractionSession::Colour() const { return m_colour; }
void ExtractionSession::SetDistance(double) {}
void ExtractionSession::AddInclude(const extract::Polygon&) {}
void ExtractionSession::AddExclude(const extract::Polygon&) {}
void ExtractionSession::ClearRegion() {}
extract::Region ExtractionSession::EffectiveRegion() const { return m_drawn; }
void ExtractionSession::SetKind(extract::Request::Kind) {}
void ExtractionSession::SetSampling(const extract::Sampling&) {}
bool ExtractionSession::SampleAtPackage(int) { return false; }
void ExtractionSession::SetMarkerSizes(const extract::MarkerSizes&) {}
const extract::Outcome& ExtractionSession::Find() { return m_outcome; }
bool ExtractionSession::AddToPackage() { return false; }
const wxImage& ExtractionSession::ShownPicture() const { return m_shown; }
const extract::DistancePlane* ExtractionSession::Distances() const { return nullptr; }
const extract::RegionMask& ExtractionSession::Mask() const { static extract::RegionMask none; return none; }
void ExtractionSession::Reset() {}
void ExtractionSession::OnDocumentChanged(const DocumentChange&) {}
void ExtractionSession::Changed() {}
void ExtractionSession::ForgetFound() {}
